#include "charts/chord_reference.h"

#include "charts/chart_labels.h"
#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "platform/source/pc_keys.h"
#include "engine/status_texts.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <functional>
#include <optional>

namespace drev::charts {
namespace {

// The names of the mode chords outside Braille mode, by chord.
struct ModeChordName {
    int code;
    const char* name;
};
constexpr ModeChordName ModeChordNames[] = {
    {ShiftChord, "Shift chord"}, {SymbolsChord, "Symbols chord"}, {AllSixChord, "123 chord"},
    {CtrlChord, "Ctrl chord"},   {AltChord, "Alt chord"},
};

const char* NameOfModeChord(int code) {
    for (const ModeChordName& chord : ModeChordNames)
        if (chord.code == code) return chord.name;
    return nullptr;
}

ModeState StateOf(const ReferenceMode& mode) {
    EngineProbe probe;
    EnterMode(probe, mode);
    return probe.Mode();
}

std::optional<std::string> NameOfState(const ModeState& state) {
    for (const ReferenceMode& mode : ReferenceModes())
        if (StateOf(mode) == state) return mode.name;
    return std::nullopt;
}

// A state that is no mode of the reference, by the modes and latches it
// holds: "to Symbols once, with Shift for one chord".
std::string StateWords(const ModeState& state) {
    struct Item {
        bool on;
        const char* words;
    };
    const auto joined = [](std::initializer_list<Item> items) {
        std::string words;
        for (const Item& item : items)
            if (item.on) words += (words.empty() ? "" : " and ") + std::string(item.words);
        return words;
    };
    const std::string modes = joined({
        {state.brailleMode == 1, "Braille mode"},
        {state.shiftState == 2, "caps lock"},
        {state.numbersState > 0, "123 mode"},
        {state.functionKeyMode > 0, "function keys"},
        {state.symbolsState == 1, "Symbols once"},
        {state.symbolsState == 2, "Symbols for good"},
        {state.symbolsState == 3, "game arrows"},
    });
    const std::string latches = joined({
        {state.shiftLatch == 1, "Shift"},
        {state.ctrlLatch == 1, "Ctrl"},
        {state.altLatch == 1, "Alt"},
    });
    if (latches.empty()) return "to " + (modes.empty() ? std::string("abc mode") : modes);
    return (modes.empty() ? "" : "to " + modes + ", ") + latches + " for one chord";
}

// A word typed between blanks (Braille's " the ") reads "the, between blanks".
std::string TypedWords(const std::vector<std::string>& typed) {
    std::string words;
    for (const std::string& keyString : typed) {
        std::string spoken = HeardUtf8Text(keyString);
        if (spoken.size() > 2 && spoken.front() == ' ' && spoken.back() == ' ')
            spoken = spoken.substr(1, spoken.size() - 2) + ", between blanks";
        words += (words.empty() ? "" : ", ") + spoken;
    }
    return words;
}

const char* NameOfBrailleSign(int code) {
    switch (code) {
        case CapitalSign: return "capital sign";
        case NumberSign: return "number sign";
        case LetterSign: return "letter sign";
    }
    return nullptr;
}

// Single letters and digits first, in their order; the rest by chord.
bool BrailleOrder(const ChordDoes& a, const ChordDoes& b) {
    const auto single = [](const ChordDoes& c) { return c.words.size() == 1 && std::isalnum((unsigned char)c.words[0]); };
    if (single(a) != single(b)) return single(a);
    if (single(a)) return a.words < b.words;
    return a.code < b.code;
}

std::vector<std::string> KeyLines() {
    static constexpr KeyTable<const char*> Places{"left hand, top",  "left hand, middle",  "left hand, bottom",
                                                  "right hand, top", "right hand, middle", "right hand, bottom"};
    std::vector<std::string> lines;
    for (const PcChordKey& key : PcChordKeys)
        lines.push_back("Key " + ChordName(KeyBit(key.chordKey)) + ": " + Places[key.chordKey] + ", PC key " +
                        key.letter + ", Braille dot " + std::to_string(key.chordKey));
    lines.push_back("A chord: hold its keys together, then let them all go.");
    lines.push_back("A chord held on repeats.");
    lines.push_back("A chord is written by its keys: A+D+E types h.");
    lines.push_back("The PC keys are the chord keys with the practice keyboard");
    lines.push_back("and with --port keyboard.");
    return lines;
}

// The reference's own Braille cells are the program's English table; a
// liblouis table has letters, signs and contractions of its own.
bool ReadsOwnCells(const ReferenceMode& mode, std::string_view brailleTable) {
    return !mode.braille || brailleTable.empty();
}

// Braille capital and Braille numbers: reached by a sign of the program's
// own table after the way into Braille mode.
bool AfterOwnSign(const ReferenceMode& mode) { return mode.braille && mode.way.size() > 2; }

std::vector<std::string> ModeLines(std::string_view brailleTable) {
    std::vector<std::string> lines;
    for (const ReferenceMode& mode : ReferenceModes()) {
        if (!brailleTable.empty() && AfterOwnSign(mode)) continue;
        // With a table the status names it where it says "Letters".
        const std::string status = ReadsOwnCells(mode, brailleTable)
                                       ? mode.status
                                       : std::string(brailleTable) + std::string(status::BrailleModeOn);
        lines.push_back(mode.name + ", status " + status + ":");
        for (const std::string& line : mode.about) lines.push_back("  " + line);
    }
    return lines;
}

std::vector<std::string> ModeChordLines() {
    const auto chord = [](int code) { return ChordName(code); };
    return {
        "Shift, " + chord(ShiftChord) + ": Shift for the next chord.",
        "Shift twice: caps lock. Shift again: caps lock off.",
        "Symbols, " + chord(SymbolsChord) + ": Symbols once, for the next chord.",
        "Symbols twice: Symbols for good. Symbols again: off.",
        "123, " + chord(AllSixChord) + ": 123 mode on, and again off.",
        "Ctrl, " + chord(CtrlChord) + ": Ctrl with the next chord, as in Ctrl+c.",
        "Ctrl twice: a lone Ctrl.",
        "Alt, " + chord(AltChord) + ": Alt with the next chord, as in Alt+f.",
        "Alt twice: a lone Alt.",
        "Function keys: Symbols, then 123. 123 again leaves them.",
        "Game arrows: Alt, then 123. 123 again leaves them.",
        "Shift, then 123: Shift+F10, the context menu.",
        "Braille mode: Ctrl, then 123.",
        "The only way out of Braille mode:",
        "  the number sign " + chord(NumberSign) + ", then all six keys " + chord(AllSixChord) + ".",
    };
}

std::vector<std::string> BrailleSignLines(std::string_view brailleTable) {
    if (!brailleTable.empty())
        return {
            "Braille cells are read with the table " + std::string(brailleTable) + ".",
            "In Braille mode each key is one dot: A dot 1, B dot 2, C dot 3,",
            "D dot 4, E dot 5, F dot 6.",
            "What a cell types, and its signs, are that table's: every cell,",
            "dots 3 4 5, 4 5 6 and 4 5 too.",
            "Space, Enter and Backspace are keys of their own: on the PC keyboard",
            "the space bar, Enter and Backspace; on a pad the keys named after",
            "the six in --keys.",
            "On the six keys alone, hold until it would repeat:",
            "  " + ChordName(SpaceCell) + " a space, " + ChordName(EnterCell) + " Enter, " + ChordName(CorrectionCell) +
                " takes back the last cell;",
            "  once per hold.",
            "The number sign " + ChordName(NumberSign) + " waits for the next cell: all six keys",
            "  " + ChordName(AllSixChord) + " then leave Braille mode, typing nothing.",
        };
    const auto sign = [](const char* name, int code, const char* does) {
        return std::string(name) + ", " + DotNames(code) + ", " + ChordName(code) + ": " + does;
    };
    return {
        "In Braille mode each key is one dot: A dot 1, B dot 2, C dot 3,",
        "D dot 4, E dot 5, F dot 6.",
        sign("Capital sign", CapitalSign, "the next letter is a capital."),
        sign("Number sign", NumberSign, "digits until Space or Enter."),
        sign("Letter sign", LetterSign, "letters again."),
    };
}

}  // namespace

const std::vector<ReferenceMode>& ReferenceModes() {
    static const std::vector<ReferenceMode> modes{
        {"abc mode", "abc", {}, {"Where the program starts: small letters."}},
        {"Shift once", "Abc", {ShiftChord},
         {"After the Shift chord, for one chord: a capital letter.", "Arrows, pages, Home and End select."}},
        {"caps lock", "ABC", {ShiftChord, ShiftChord}, {"The Shift chord twice: capitals until Shift again."}},
        {"123 mode", "123", {AllSixChord}, {"The 123 chord: digits and arithmetic until 123 again."}},
        {"Symbols once", "%bc", {SymbolsChord}, {"The Symbols chord: symbols for one chord."}},
        {"Symbols for good", "%_$", {SymbolsChord, SymbolsChord},
         {"The Symbols chord twice: symbols until Symbols again."}},
        {"a letter in 123 mode", "a23", {AllSixChord, SymbolsChord},
         {"Symbols in 123 mode: one small letter.", "With Shift too: one capital."}},
        {"function keys", "F1-F15", {SymbolsChord, AllSixChord},
         {"Symbols, then 123: F1 to F15 until 123 again."}},
        {"game arrows", "GAME CONTROLS", {AltChord, AllSixChord},
         {"Alt, then 123: arrows for games until 123 again."}},
        {"Braille mode", "Letters Braille Mode", {CtrlChord, AllSixChord},
         {"Ctrl, then 123: the keys are the six dots of a Braille cell.",
          "Key A is dot 1, and so on to key F, dot 6.",
          "The only way out: the number sign, then all six dots."},
         true},
        {"Braille capital", "Capitals Braille Mode", {CtrlChord, AllSixChord, CapitalSign},
         {"After the capital sign: one capital letter."}, true},
        {"Braille numbers", "Numbers Braille Mode", {CtrlChord, AllSixChord, NumberSign},
         {"After the number sign: digits until Space, Enter or the letter sign."}, true},
    };
    return modes;
}

void EnterMode(EngineProbe& probe, const ReferenceMode& mode) {
    for (int code : mode.way) probe.Press(code);
}

namespace {

// What a chord does on engines that setUp brings into one mode.
std::string WhatChordDoesAfter(const std::function<void(EngineProbe&)>& setUp, int code, bool braille) {
    const auto stateAfter = [&setUp](std::initializer_list<int> more) {
        EngineProbe probe;
        setUp(probe);
        for (int step : more) probe.Press(step);
        return probe.Mode();
    };
    const ModeState start = stateAfter({});
    const ModeState afterOrdinary = stateAfter({KeyBit(1)});  // where a plain letter chord leads
    EngineProbe probe;
    setUp(probe);
    const std::string typed = TypedWords(probe.Press(code));
    const ModeState after = probe.Mode();
    const char* named = braille ? NameOfBrailleSign(code) : NameOfModeChord(code);
    std::string words = typed.empty() ? (named ? "" : "nothing") : typed;
    if (after != afterOrdinary || named) {
        const std::optional<std::string> name = NameOfState(after);
        const std::string leads = after == start && !named ? NameOfState(start).value_or("the mode") + " stays"
                                  : name && !(after.ctrlLatch || after.altLatch) ? "to " + *name
                                                                                   : StateWords(after);
        words = named ? std::string(named) + ": " + (typed.empty() ? leads : typed + ", then " + leads)
                      : words + ", " + leads;
    }
    return words;
}

}  // namespace

std::string WhatChordDoes(const std::vector<int>& way, int code, bool braille) {
    return WhatChordDoesAfter([&way](EngineProbe& probe) { for (int step : way) probe.Press(step); }, code, braille);
}

std::string WhatChordDoesIn(const ChordEngine::Modes& modes, int code) {
    return WhatChordDoesAfter([&modes](EngineProbe& probe) { probe.Restore(modes); }, code, modes.brailleMode == 1);
}

std::optional<std::string> ModeName(const ModeState& state) { return NameOfState(state); }

std::vector<ChordDoes> ChordsOfMode(const ReferenceMode& mode) {
    std::vector<ChordDoes> chords;
    for (int row = 1; row <= RowCount; ++row) {
        const int code = ChordOfLayoutRow(row);
        chords.push_back({code, WhatChordDoes(mode.way, code, mode.braille)});
    }
    if (mode.braille) std::stable_sort(chords.begin(), chords.end(), BrailleOrder);
    return chords;
}

std::string DotNames(int code) {
    std::string dots = std::popcount(unsigned(code)) == 1 ? "dot" : "dots";
    for (int key = 1; key <= KeyCount; ++key)
        if (code & KeyBit(key)) dots += " " + std::to_string(key);
    return dots;
}

std::string KeyList(int code) {
    std::string keys;
    for (int key = 1; key <= KeyCount; ++key)
        if (code & KeyBit(key)) keys += (keys.empty() ? "" : ", ") + ChordName(KeyBit(key));
    return keys;
}

std::string PcKeyList(int code) {
    std::string keys;
    for (const PcChordKey& key : PcChordKeys)
        if (code & KeyBit(key.chordKey)) keys += (keys.empty() ? "" : ", ") + std::string(1, key.letter);
    return keys;
}

namespace {

std::string Spaced(std::string_view list) {
    std::string spaced;
    for (char c : list)
        if (c != ',') spaced += c;
    return spaced;
}

}  // namespace

std::string KeyWords(int code) {
    return (std::popcount(unsigned(code)) == 1 ? "key " : "keys ") + Spaced(KeyList(code));
}

std::string PcKeyWords(int code) {
    return (std::popcount(unsigned(code)) == 1 ? "PC key " : "PC keys ") + Spaced(PcKeyList(code));
}

std::string ReferenceLine(const ChordDoes& chord, bool braille) {
    return chord.words + ", " + (braille ? DotNames(chord.code) + ", " : "") + KeyWords(chord.code);
}

ChartText ReferenceText(std::string_view brailleTable) {
    ChartText text{"All the chords", "", {}};
    text.sections.push_back({"The chord keys", 0, KeyLines()});
    text.sections.push_back({"The modes", 0, ModeLines(brailleTable)});
    text.sections.push_back({"The mode chords", 0, ModeChordLines()});
    text.sections.push_back({"Braille signs", 0, BrailleSignLines(brailleTable)});
    for (const ReferenceMode& mode : ReferenceModes()) {
        if (!ReadsOwnCells(mode, brailleTable)) continue;
        ChartTextSection section{"In " + mode.name + ":", 0, {}};
        for (const ChordDoes& chord : ChordsOfMode(mode)) section.lines.push_back(ReferenceLine(chord, mode.braille));
        text.sections.push_back(std::move(section));
    }
    return text;
}

}  // namespace drev::charts
