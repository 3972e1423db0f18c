#include "charts/chart_text.h"

#include "charts/chart_labels.h"
#include "engine/chord_tables.h"

#include <algorithm>

namespace drev::charts {
namespace {

// Short lines, each read whole by a screen reader and a Braille display.
const char* const ChordIntro =
    "Each line: what a chord types = its keys.\n"
    "A, B, C: the left hand's keys, top to bottom.\n"
    "D, E, F: the right hand's keys.";

// A base code of 0 marks the single keys, which have no base chord to list. They give six lines,
// and a group with a base gives four: the base and the three keys of the other hand. The digits
// chart, with the single keys and the base "0", thus comes to ten lines.
std::vector<std::string> GroupLines(const std::vector<ChordGroup>& groups) {
    std::vector<std::string> lines;
    for (const ChordGroup& group : groups) {
        if (group.base.code != 0) lines.push_back(EntryLine(group.base));
        for (const ChartEntry& cell : group.cells) lines.push_back(EntryLine(cell));
    }
    return lines;
}

std::vector<std::string> RowLines(const ChordRow& row) {
    std::vector<std::string> lines;
    for (const ChartEntry& entry : row.chords) lines.push_back(EntryLine(entry));
    return lines;
}

// "In Symbols mode", "In abc, ABC and 123 modes".
std::string InModes(const ChordRow& row) {
    // The picture's line break becomes a blank, and a blank then decides the plural: "Symbols"
    // gets "mode", "abc, ABC\nand 123" gets "modes". A single mode whose name contained a blank
    // would read as plural.
    std::string modes = row.modes;
    std::replace(modes.begin(), modes.end(), '\n', ' ');
    return "In " + modes + (modes.find(' ') == std::string::npos ? " mode" : " modes");
}

ChartText TwoModeText(std::string title, const TwoModeChart& chart) {
    return {std::move(title),
            ChordIntro,
            {{InModes(chart.above), chart.above.column, RowLines(chart.above)},
             {InModes(chart.below), chart.below.column, RowLines(chart.below)}}};
}

ChartText MainCharactersText() {
    const MainCharactersChart chart = MainCharacters();
    return {"Main characters",
            ChordIntro,
            {{"Letters, in abc mode", chart.letters.column, GroupLines(chart.letters.groups)},
             {"Digits, in 123 mode", chart.digits.column, GroupLines(chart.digits.groups)},
             {"Editing keys and mode chords", chart.editingKeys.column, RowLines(chart.editingKeys)}}};
}

ChartText Symbols123Text() {
    const Symbols123Chart chart = Symbols123();
    return {"Symbols mode and 123 mode characters",
            ChordIntro,
            {{"Digits and symbols, in 123 mode", chart.groups.column, GroupLines(chart.groups.groups)},
             {"Two keys in each hand, in Symbols mode", chart.symbols.column, RowLines(chart.symbols)},
             {"The same chords in 123 mode", chart.numbers.column, RowLines(chart.numbers)},
             {"Base chords to remember", chart.baseNote.column, RowLines(chart.baseNote)}}};
}

ChartText ControlsText() {
    // The row only carries the chords to RowLines, which ignores its mode names and column. The
    // section names LettersColumn itself, the column in which Controls looks up its keys.
    ChordRow row{"", 0, {}};
    for (const ControlChord& control : Controls()) row.chords.push_back(control.chord);
    return {"Controls in all modes", ChordIntro, {{"Mode chords and control keys", LettersColumn, RowLines(row)}}};
}

ChartText NavigationText() {
    const NavigationChart chart = Navigation();
    ChartText text{"Navigating in all modes",
                   ChordIntro,
                   {{"Arrows and pages", chart.arrowsAndPages.column, RowLines(chart.arrowsAndPages)}}};
    // Each group becomes a section of its own, headed by the base's words, as in "Backspace and
    // one key of the other hand". The base is still listed as the first line, since its code is
    // not 0.
    for (const ChordGroup& group : chart.groups)
        text.sections.push_back({group.base.words + " and one key of the other hand", chart.arrowsAndPages.column,
                                 GroupLines({group})});
    return text;
}

ChartText SchematicText() {
    const SchematicChart chart = Schematic();
    // Wiring belongs to no layout column, hence 0. The intro stays empty too, because no line here
    // names a chord.
    ChartTextSection wiring{"Wiring", 0, {}};
    // Switch names are lower case and chord keys upper case: 'd' - 'a' + 'A' is 'D'. The cast back
    // to char matters, as the sum is an int and would not append to the string as a letter.
    for (const SchematicBranch& branch : chart.branches)
        wiring.lines.push_back(std::string("Switch ") + branch.switchName + " (chord key " +
                               char(branch.switchName - 'a' + 'A') + "): through a diode to pin " +
                               std::to_string(branch.pin));
    wiring.lines.push_back("The other side of every switch: one common line to pin " +
                           std::to_string(chart.commonPin));
    wiring.lines.push_back("The " + std::to_string(chart.branches.size()) + " diodes, type " + chart.diode +
                           ", point towards the port: cathode at the pin");
    wiring.lines.push_back("Pin numbers are those of the PC parallel port");
    return {"Wiring schematic: " + chart.title, "", {wiring}};
}

}  // namespace

// A note that only repeats the words is dropped: "{HOME}" has "Home" as both, while "Ctrl+Left
// arrow" keeps its "(word left)".
std::string EntryLine(const ChartEntry& entry) {
    std::string line = entry.words + " = " + ChordName(entry.code);
    if (!entry.note.empty() && entry.note != entry.words) line += " (" + entry.note + ")";
    return line;
}

// Without a default label, compilers can warn when a new chart has no case. A value outside the
// enumeration gives an empty text.
ChartText TextOfChart(Chart chart) {
    switch (chart) {
        case Chart::MainCharacters: return MainCharactersText();
        case Chart::Symbols123: return Symbols123Text();
        case Chart::Punctuation: return TwoModeText("Punctuation in all modes", Punctuation());
        case Chart::Controls: return ControlsText();
        case Chart::Navigation: return NavigationText();
        case Chart::Accents: return TwoModeText("Intonation marks above letters, in all modes", Accents());
        case Chart::Schematic: return SchematicText();
    }
    return {};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view ChartName(Chart chart) {
    switch (chart) {
        case Chart::MainCharacters: return "main-characters";
        case Chart::Symbols123: return "symbols-123";
        case Chart::Punctuation: return "punctuation";
        case Chart::Controls: return "controls";
        case Chart::Navigation: return "navigation";
        case Chart::Accents: return "accents";
        case Chart::Schematic: return "schematic";
    }
    return {};
}

// A blank line precedes each section and each line ends in a newline, the last one included. An
// empty intro is left out so that it leaves no stray blank line, and section columns are not
// printed.
std::string PlainText(const ChartText& text) {
    std::string plain = text.title + "\n";
    if (!text.intro.empty()) plain += text.intro + "\n";
    for (const ChartTextSection& section : text.sections) {
        plain += "\n" + section.heading + "\n";
        for (const std::string& line : section.lines) plain += line + "\n";
    }
    return plain;
}

}  // namespace drev::charts
