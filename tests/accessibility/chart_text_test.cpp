// The charts as text, against the layout table: every line of a chart says
// what its chord types in the chart's column, the lines the charts are
// known by are there, and the man page lists the same lines.
#include "charts/chart_labels.h"
#include "charts/chart_text.h"
#include "engine/chord_tables.h"
#include "tools/layout-text/man_section.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace drev::charts {
namespace {

// Folds the letters of a chord such as "A+C+F" into one code: each letter becomes a key number, A
// as 1 to F as 6, and its KeyBit is ORed in, so order and repeats make no difference. Only '+' is
// skipped; the pattern in the test below lets nothing but A to F and '+' through to here.
int ChordCodeOf(const std::string& keys) {
    int code = 0;
    for (char key : keys)
        if (key != '+') code |= KeyBit(key - 'A' + 1);
    return code;
}

// The names the charts give the mode chords, which type nothing themselves.
const std::set<std::string> ModeChordNames = {"Shift", "Symbols", "Ctrl", "Alt", "Letters and numbers switch"};

TEST(ChartText, EveryLineSaysWhatItsChordTypesInTheChartsColumn) {
    // Label, chord and an optional note: "Ctrl+Left arrow = A+B+C+E (word left)" splits into
    // "Ctrl+Left arrow", "A+B+C+E" and "word left". The label is greedy, so it may itself hold an
    // equals sign. The note is matched but not compared with anything.
    const std::regex entry(R"(^(.+) = ([A-F](?:\+[A-F])*)(?: \((.+)\))?$)");
    for (Chart chart : AllCharts) {
        // The range binds to a data member of the temporary chart text, which keeps the whole
        // temporary alive for the loop.
        for (const ChartTextSection& section : TextOfChart(chart).sections) {
            // Sections with column 0 are not held to the entry form; a wiring line has no " = "
            // and would fail the match.
            if (section.column == 0) continue;
            for (const std::string& line : section.lines) {
                SCOPED_TRACE(std::string(ChartName(chart)) + ", " + section.heading + ": " + line);
                std::smatch parts;
                // A mismatch ends the whole test here, since the parts below would be empty.
                ASSERT_TRUE(std::regex_match(line, parts, entry));
                const int code = ChordCodeOf(parts[2]);
                const int row = ConstChordRow(code);
                // Rows from ShiftChordRow on type no text to compare, so the label need only be
                // one of the mode names. Which chord is Shift is pinned in KnownLines.
                if (row >= ShiftChordRow) {
                    EXPECT_TRUE(ModeChordNames.count(parts[1]));
                    continue;
                }
                EXPECT_EQ(parts[1].str(), SpokenText(ConstLayoutText(row, section.column)));
            }
        }
    }
}

struct KnownLine {
    Chart chart;
    const char* section;
    const char* line;
};

// Lines the charts must have, as the layout is known to its users.
const KnownLine KnownLines[] = {
    {Chart::MainCharacters, "Letters, in abc mode", "a = A"},
    {Chart::MainCharacters, "Letters, in abc mode", "h = A+D+E"},
    {Chart::MainCharacters, "Letters, in abc mode", "å = A+C+D"},
    {Chart::MainCharacters, "Digits, in 123 mode", "0 = D+E"},
    {Chart::MainCharacters, "Digits, in 123 mode", "9 = C+D+E"},
    {Chart::MainCharacters, "Editing keys and mode chords", "Space = D+E+F"},
    {Chart::MainCharacters, "Editing keys and mode chords", "Up arrow = A+D"},
    {Chart::Symbols123, "Digits and symbols, in 123 mode", "½ = A+E+F"},
    {Chart::Symbols123, "Digits and symbols, in 123 mode", "$ = B+C+E"},
    {Chart::Symbols123, "Base chords to remember", "* = B+C"},
    {Chart::Punctuation, "In Symbols mode", ": = B+F"},
    {Chart::Punctuation, "In abc, ABC and 123 modes", ". = B+F"},
    {Chart::Controls, "Mode chords and control keys", "Shift = B+E"},
    {Chart::Controls, "Mode chords and control keys", "Tab = A+C+D+E+F"},
    {Chart::Navigation, "Backspace and one key of the other hand", "Ctrl+Left arrow = A+B+C+E (word left)"},
    {Chart::Navigation, "Space and one key of the other hand", "End = C+D+E+F"},
    {Chart::Accents, "In abc, ABC and 123 modes", "^ = A+C+D+E (circumflex)"},
    {Chart::Schematic, "Wiring", "Switch f (chord key F): through a diode to pin 7"},
};

TEST(ChartText, HasTheLinesTheChartsAreKnownBy) {
    for (const KnownLine& known : KnownLines) {
        SCOPED_TRACE(known.line);
        const ChartText text = TextOfChart(known.chart);
        const auto section = std::find_if(text.sections.begin(), text.sections.end(),
                                          [&](const ChartTextSection& s) { return s.heading == known.section; });
        // Ends the test before the end iterator could be dereferenced below.
        ASSERT_NE(section, text.sections.end()) << known.section;
        EXPECT_NE(std::find(section->lines.begin(), section->lines.end(), known.line), section->lines.end());
    }
}

// The newlines on both sides demand a line of its own for each entry: a bare search for "a = A"
// would also be met by a longer line containing it.
TEST(ChartText, TheManPageListsEveryLine) {
    const std::string man = LayoutManSection();
    for (Chart chart : AllCharts)
        for (const ChartTextSection& section : TextOfChart(chart).sections)
            for (const std::string& line : section.lines) EXPECT_NE(man.find("\n" + RoffText(line) + "\n"), std::string::npos) << line;
}

TEST(RoffText, ShowsEveryCharacterLiterally) {
    EXPECT_EQ(RoffText("\\ = A+B+E+F"), "\\e = A+B+E+F");
    EXPECT_EQ(RoffText("- = A+E"), "\\- = A+E");
    // A period at the start of a line would make roff read it as a request; the zero-width \& in
    // front keeps it text.
    EXPECT_EQ(RoffText(". = B+F"), "\\&. = B+F");
    EXPECT_EQ(RoffText("' = B+D"), "\\(aq = B+D");
    EXPECT_EQ(RoffText("` ^ ~"), "\\(ga \\(ha \\(ti");
    EXPECT_EQ(RoffText("½ €"), "\\[u00BD] \\[u20AC]");
}

}  // namespace
}  // namespace drev::charts
