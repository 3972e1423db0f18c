#include "charts/chart_content.h"

#include "charts/chart_labels.h"
#include "engine/layout/chord_layout.h"
#include "engine/chord_tables.h"

#include <string_view>

namespace drev::charts {
namespace {

bool IsLeftHand(int key) { return key <= 3; }

// What a chord types in a column of the layout in use, as shown and in words.
ChartEntry CellEntry(int code, int column) {
    const std::string cell = CellOfChord(code, column);
    return {code, DisplayUtf8Text(cell), SpokenUtf8Text(cell), {}};
}

// The chord that types a key-string in the built-in layout, labelled with
// what it types in the layout in use.
ChartEntry TypingEntry(std::string_view keyString, int column) {
    return CellEntry(ChordTyping(keyString, column), column);
}

ChartEntry CaptionedEntry(std::string_view keyString, int column) {
    ChartEntry entry = TypingEntry(keyString, column);
    entry.shown = CaptionUtf8Text(CellOfChord(entry.code, column));
    return entry;
}

ChartEntry ModeChordEntry(int row, std::string shown, std::string words) {
    return {ChordOfLayoutRow(row), std::move(shown), std::move(words), {}};
}

template <typename CellEntryOf>
ChordGroup MakeGroup(ChartEntry base, CellEntryOf cellEntry) {
    ChordGroup group{std::move(base), {}};
    for (int key : GroupCellKeys(group.base.code)) group.cells.push_back(cellEntry(group.base.code | KeyBit(key)));
    return group;
}

// The single keys, then one group per base key-string, all in one column.
GroupRow MakeGroupRow(std::string heading, int column, std::initializer_list<std::string_view> bases) {
    const auto cellEntry = [column](int code) { return CellEntry(code, column); };
    GroupRow row{std::move(heading), column, {}};
    row.groups.push_back(MakeGroup(ChartEntry{}, cellEntry));
    for (std::string_view base : bases) row.groups.push_back(MakeGroup(TypingEntry(base, column), cellEntry));
    return row;
}

ChordRow CellRow(std::string modes, int column, int firstRow, int lastRow) {
    ChordRow chords{std::move(modes), column, {}};
    for (int row = firstRow; row <= lastRow; ++row) chords.chords.push_back(CellEntry(ChordOfLayoutRow(row), column));
    return chords;
}

// Rows of the layout that the charts show as one row of diagrams.
constexpr int FirstPunctuationRow = 31, LastPunctuationRow = 36;  // one key in each hand
constexpr int FirstTwoByTwoRow = 37, LastTwoByTwoRow = 41;        // two keys in each hand

// The modes whose cells the letters column's row stands for: all three in
// the built-in layout; a layout of one's own may give abc its own letters.
std::string OtherModes(int firstRow, int lastRow) {
    const auto same = [&](int column) {
        for (int row = firstRow; row <= lastRow; ++row)
            if (LayoutCellText(row, column) != LayoutCellText(row, LettersColumn)) return false;
        return true;
    };
    const bool capitals = same(CapitalsColumn), numbers = same(NumbersColumn);
    if (capitals && numbers) return "abc, ABC\nand 123";
    if (numbers) return "abc and 123";
    return capitals ? "abc and ABC" : "abc";
}

}  // namespace

std::vector<int> GroupCellKeys(int baseCode) {
    std::vector<int> keys;
    int baseKey = 0;
    for (int key = 1; key <= 6 && baseKey == 0; ++key)
        if (baseCode & KeyBit(key)) baseKey = key;
    for (int key = 1; key <= 6; ++key)
        if (baseKey == 0 || IsLeftHand(key) != IsLeftHand(baseKey)) keys.push_back(key);
    return keys;
}

MainCharactersChart MainCharacters() {
    // Each group after the single keys is named by its base chord's own
    // character: the chord that types "g" is the base of h, i and j.
    MainCharactersChart chart{
        MakeGroupRow("ABC:", LettersColumn, {"g", "k", "o", "s", "w", "\xFC" /* ü */}),
        MakeGroupRow("123:", NumbersColumn, {"0"}),
        {"", LettersColumn, {}},
    };
    chart.editingKeys.chords = {
        CaptionedEntry("{ENTER}", LettersColumn),
        CaptionedEntry(" ", LettersColumn),
        CaptionedEntry("{BS}", LettersColumn),
        ModeChordEntry(ShiftChordRow, "Shift", "Shift"),
        TypingEntry(".", LettersColumn),
        TypingEntry(",", LettersColumn),
        ModeChordEntry(AllSixChordRow, "ABC/123", "Letters and numbers switch"),
        CaptionedEntry("{UP}", LettersColumn),
        CaptionedEntry("{DOWN}", LettersColumn),
        CaptionedEntry("{LEFT}", LettersColumn),
        CaptionedEntry("{RIGHT}", LettersColumn),
    };
    return chart;
}

Symbols123Chart Symbols123() {
    // Base characters of the groups after the single keys, in the numbers
    // column: "0" is typed by the base of 7, 8 and 9.
    Symbols123Chart chart{
        "123 and Symbols:",
        MakeGroupRow("123 and Symbols:", NumbersColumn, {"0", "#", "{+}", "*", "{(}", "{)}"}),
        CellRow("Symbols", SymbolsColumn, FirstTwoByTwoRow, LastTwoByTwoRow),
        CellRow("123", NumbersColumn, FirstTwoByTwoRow, LastTwoByTwoRow),
        {"123", NumbersColumn, {}},
    };
    for (std::string_view base : {"{+}", "0", "*", "#"}) chart.baseNote.chords.push_back(TypingEntry(base, NumbersColumn));
    return chart;
}

TwoModeChart Punctuation() {
    return {
        "Punctuation in all modes",
        CellRow("Symbols", SymbolsColumn, FirstPunctuationRow, LastPunctuationRow),
        CellRow(OtherModes(FirstPunctuationRow, LastPunctuationRow), LettersColumn, FirstPunctuationRow,
                LastPunctuationRow),
    };
}

TwoModeChart Accents() {
    // The accent marks the layout types, by name.
    struct AccentName {
        std::string_view mark;
        const char* name;
    };
    constexpr AccentName AccentNames[] = {
        {"`", "grave"}, {"\u00B4", "acute"}, {"\u00A8", "diaeresis"}, {"~", "tilde"}, {"^", "circumflex"},
    };
    TwoModeChart chart{
        "Intonation marks above letters",
        CellRow("Symbols", SymbolsColumn, FirstTwoByTwoRow, LastTwoByTwoRow),
        CellRow(OtherModes(FirstTwoByTwoRow, LastTwoByTwoRow), LettersColumn, FirstTwoByTwoRow, LastTwoByTwoRow),
    };
    for (ChordRow* row : {&chart.above, &chart.below})
        for (ChartEntry& entry : row->chords)
            for (const AccentName& accent : AccentNames)
                if (entry.shown == accent.mark) entry.note = accent.name;
    return chart;
}

std::vector<ControlChord> Controls() {
    const auto named = [](std::string_view keyString, const char* symbol) {
        return ControlChord{CaptionedEntry(keyString, LettersColumn), symbol};
    };
    return {
        {ModeChordEntry(ShiftChordRow, "Shift", "Shift"), "\u21E7"},
        {ModeChordEntry(SymbolsChordRow, "Symbols", "Symbols"), {}},
        {ModeChordEntry(AllSixChordRow, "123-ABC", "Letters and numbers switch"), {}},
        {ModeChordEntry(CtrlChordRow, "Ctrl", "Ctrl"), "Ctrl"},
        {ModeChordEntry(AltChordRow, "Alt", "Alt"), "Alt"},
        named("{ESC}", "Esc"),
        named("{ENTER}", "\u21B5"),
        named("{TAB}", "\u21E5"),
        named("{INSERT}", "Ins"),
        named("{DEL}", "Del"),
    };
}

NavigationChart Navigation() {
    NavigationChart chart;
    chart.legend = {
        {"^{LEFT}", "\u00AB", "word left"},
        {"^{RIGHT}", "\u00BB", "word right"},
        {"{HOME}", "\u21E4", "Home"},
        {"{END}", "\u21E5", "End"},
    };
    chart.arrowsAndPages.column = LettersColumn;
    for (std::string_view keyString : {"{UP}", "{DOWN}"}) {
        ChartEntry entry = CaptionedEntry(keyString, LettersColumn);
        entry.shown = "arrow " + entry.shown;
        chart.arrowsAndPages.chords.push_back(entry);
    }
    for (std::string_view keyString : {"{PGUP}", "{PGDN}"})
        chart.arrowsAndPages.chords.push_back(CaptionedEntry(keyString, LettersColumn));

    // A cell shows its short mark if it has one; the mark's meaning is its note.
    const auto cellEntry = [&chart](int code) {
        ChartEntry entry = CellEntry(code, LettersColumn);
        for (const NavigationMark& mark : chart.legend)
            if (mark.keyString == CellOfChord(code, LettersColumn)) {
                entry.shown = mark.mark;
                entry.note = mark.meaning;
            }
        return entry;
    };
    for (std::string_view base : {"{BS}", " "})
        chart.groups.push_back(MakeGroup(CaptionedEntry(base, LettersColumn), cellEntry));
    return chart;
}

SchematicChart Schematic() {
    // Left hand a b c on pins 2 3 4, right hand d e f on pins 5 6 7.
    return {
        "DREV Six-Key Back Panel Keyboard",
        {{'a', 2}, {'b', 3}, {'c', 4}, {'d', 5}, {'e', 6}, {'f', 7}},
        15,
        "1N4148",
    };
}

}  // namespace drev::charts
