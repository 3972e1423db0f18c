// Layout files: what a good one loads, the one line each kind of fault
// gets, and that nothing of a refused file is kept.
#include "engine/layout/chord_layout.h"
#include "engine/chord_tables.h"
#include "engine/layout/layout_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace drev::testing {
namespace {

// One layout text and the outcome expected from reading it, either a layout or a single fault.
struct FileCase {
    const char* name;
    std::string text;
    // Follows "my.layout:" directly. A fault of the whole file has no line number, so its text
    // begins with the blank that comes after the colon.
    std::string fault;  // "LINE: what", empty for a good file
};

// Googletest finds this by the argument's type. Without it a failure would dump the object's raw
// bytes, which include string pointers and change from run to run.
void PrintTo(const FileCase& testCase, std::ostream* out) { *out << testCase.name; }

class LayoutFileFaults : public ::testing::TestWithParam<FileCase> {};

// A reading holds either a layout or a fault, and the test takes one of two paths by which of them
// the case expects.
TEST_P(LayoutFileFaults, GivesTheLineAndWhatIsWrong) {
    const FileCase& c = GetParam();
    const LayoutReading reading = ReadLayoutText(c.text, "my.layout");
    if (c.fault.empty()) {
        // The message is built only when the check fails, so the fault is read only when there is
        // no layout.
        ASSERT_TRUE(reading.layout.has_value()) << LayoutFaultLine("my.layout", *reading.fault);
        return;
    }
    // These two must be ASSERTs: they leave the test before the next line reads a fault that is
    // not there.
    ASSERT_FALSE(reading.layout.has_value());
    ASSERT_TRUE(reading.fault.has_value());
    EXPECT_EQ(LayoutFaultLine("my.layout", *reading.fault), "my.layout:" + c.fault);
}

// Chords are compared by their keys, not their spelling: dots 1, 4 and 5 are A, D and E, so "145
// letters" repeats "ADE letters", and 123456 is refused as ABCDEF. Positions count from 1: "ADE
// capitals " takes 13 bytes, which puts the broken character at byte 14. The limits are tried on
// both sides for key-strings (200 fits, 201 does not) and one byte over for files. The literal
// "a\x01" "b" is split because \x01b would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(Files, LayoutFileFaults, ::testing::Values(
    FileCase{"EmptyFile", "", ""},
    FileCase{"CommentsAndBlankLines", "# a layout\n\n   \t\n  # indented comment\r\n", ""},
    FileCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBFname Mine\r\nACE letters x\r\n", ""},
    FileCase{"UnknownChord", "# mine\nADX letters x\n",
             "2: 'ADX' is no chord: write its keys A to F, such as ADE, or its Braille dots 1 to 6, such as 145"},
    FileCase{"DotSeven", "147 letters x\n",
             "1: '147' is no chord: write its keys A to F, such as ADE, or its Braille dots 1 to 6, such as 145"},
    FileCase{"KeyTwice", "ADA letters x\n", "1: 'ADA' names key A twice"},
    FileCase{"DotTwice", "1451 letters x\n", "1: '1451' names dot 1 twice"},
    FileCase{"ShiftChord", "BE letters x\n",
             "1: BE is the Shift chord: the mode chords cannot be changed, so that no layout can lock anyone in "
             "a mode"},
    FileCase{"AllSixByDots", "123456 numbers x\n",
             "1: ABCDEF is the 123 chord (and, after Ctrl, the way into Braille mode): the mode chords cannot "
             "be changed, so that no layout can lock anyone in a mode"},
    FileCase{"AltChordWithPlus", "A+B+C+E+F capitals x\n",
             "1: ABCEF is the Alt chord: the mode chords cannot be changed, so that no layout can lock anyone "
             "in a mode"},
    FileCase{"MissingColumn", "ADE\n",
             "1: ADE: the column is missing after the chord: letters, capitals, numbers, symbols or "
             "function-keys, then the key-string"},
    FileCase{"UnknownColumn", "ADE lettres x\n",
             "1: 'lettres' is no column: letters, capitals, numbers, symbols or function-keys"},
    FileCase{"MissingKeyString", "ADE letters   \n",
             "1: ADE letters: the key-string is missing after the column; \"\" types nothing"},
    FileCase{"RefusedKeyString", "ADE letters {NOSUCHKEY}\n",
             "1: ADE letters: the key-string '{NOSUCHKEY}' is refused at character 1: unknown key name "
             "\"{NOSUCHKEY}\""},
    FileCase{"UnclosedGroup", "ADE letters ^(a\n",
             "1: ADE letters: the key-string '^(a' is refused at character 2: the group opened by "
             "\"(\" is never closed by \")\""},
    FileCase{"ControlCharacter", "ADE letters a\x01" "b\n",
             "1: ADE letters: the key-string holds the control character U+0001; write named keys such as "
             "{TAB} and {ENTER} instead"},
    FileCase{"TooLong", "ADE letters " + std::string(201, 'x') + "\n",
             "1: ADE letters: the key-string is 201 characters long; a cell holds at most 200"},
    FileCase{"LongestThatFits", "ADE letters " + std::string(200, 'x') + "\n", ""},
    FileCase{"TwoLinesForOneCell", "ADE letters x\n145 letters y\n",
             "2: ADE letters is given twice, first on line 1: one line for each cell"},
    FileCase{"SameChordOtherColumn", "ADE letters x\nADE capitals X\n", ""},
    FileCase{"NotUtf8", "ADE letters x\nADE capitals \xC4\n",
             "2: not UTF-8 text: the UTF-8 character that byte 0xC4 begins is "
             "cut short at byte 14 of the line; save the file as UTF-8"},
    FileCase{"NameTwice", "name A\nname B\n", "2: the layout's name is given twice, first on line 1"},
    FileCase{"NameEmpty", "name\n", "1: 'name' needs the layout's name after it"},
    FileCase{"BadLanguage", "language Deutsch\n",
             "1: 'Deutsch' is no language code: write one in small letters, such as de, fr, es, da, nb, sv or pl"},
    FileCase{"HugeFile", std::string(MaxLayoutFileBytes + 1, '#'),
             " the file is 262145 bytes long, more than a layout can be (256 KiB)"}),
    [](const auto& test) { return std::string(test.param.name); });

// First a text with one bad line, which must give no layout at all, then a good text whose lines
// each use another way of writing a chord, a gap or a key-string.
TEST(LayoutFile, ReadsEveryPartOfACellLine) {
    const LayoutReading reading = ReadLayoutText(
        "name Deutsch (mine)\n"
        "language de\n"
        "ACD letters \xC3\x9F\n"                 // ß: Windows-1252 has it
        "1 3 4\n"                                  // no column: refused...
        , "x.layout");
    ASSERT_FALSE(reading.layout);  // ...and nothing of the file is kept
    const LayoutReading good = ReadLayoutText(
        "name Deutsch (mine)\n"
        "language de\n"
        "ACD  letters\t\xC3\x9F\n"
        "134 capitals \xE1\xBA\x9E\n"             // ẞ: beyond Windows-1252
        "a+b+e+f letters \" the \"\n"              // the blanks kept
        "ABEF capitals \"\"\n"                     // types nothing
        "CDE numbers \"\n",                        // one quote is itself
        "x.layout");
    ASSERT_TRUE(good.layout) << good.fault->what;
    const ChordLayout& layout = *good.layout;
    EXPECT_EQ(layout.name, "Deutsch (mine)");
    EXPECT_EQ(layout.language, "de");
    EXPECT_EQ(layout.file, "x.layout");
    // Stops the test on a wrong count, since the checks below index cells 0 to 4.
    ASSERT_EQ(layout.cells.size(), 5u);
    // The cell's index is added to each message, because a failure inside the lambda reports the
    // same source line for all five cells.
    const auto expect = [&](std::size_t i, Int16 row, Int16 column, std::string keyString, bool utf8, int line) {
        EXPECT_EQ(layout.cells[i].row, row) << i;
        EXPECT_EQ(layout.cells[i].column, column) << i;
        EXPECT_EQ(layout.cells[i].keyString, keyString) << i;
        EXPECT_EQ(layout.cells[i].utf8, utf8) << i;
        EXPECT_EQ(layout.cells[i].line, line) << i;
    };
    // The row is a place in the layout table, not the sum of the keys' values: ACD adds up to 1 +
    // 4 + 8 = 13 but is row 28, while CDE adds up to 28 and is row 10. Text that fits Windows-1252
    // is stored in it, so two UTF-8 bytes become "\xDF" with utf8 false; the next cell does not
    // fit and stays UTF-8 with utf8 true.
    expect(0, 28, LettersColumn, "\xDF", false, 3);
    expect(1, 28, CapitalsColumn, "\xE1\xBA\x9E", true, 4);
    // The enclosing quotes are removed and the blanks inside them stay. The next cell, "", becomes
    // an empty key-string but still counts as a cell, and a lone quote is kept as text.
    expect(2, 37, LettersColumn, " the ", false, 5);
    expect(3, 37, CapitalsColumn, "", false, 6);
    expect(4, 10, NumbersColumn, "\"", false, 7);
}

// Writes a file with one line for each cell and reads it back, so the chord and column names the
// program produces must be ones the reader accepts.
TEST(LayoutFile, EveryOneOfThe290CellsCanBeGiven) {
    std::string text;
    // Rows count from 1 and end before ShiftChordRow, since a single line for a mode chord would
    // have the whole file refused. 58 rows of 5 columns make the 290 cells. Each key-string, such
    // as r1c1, names its own row and column.
    for (int row = 1; row < ShiftChordRow; ++row)
        for (int column = 1; column <= LayoutColumnCount; ++column)
            text += ChordKeys(ChordOfRow(row)) + " " + std::string(LayoutColumnName(column)) + " r" +
                    std::to_string(row) + "c" + std::to_string(column) + "\n";
    const LayoutReading reading = ReadLayoutText(text, "all.layout");
    ASSERT_TRUE(reading.layout) << reading.fault->what;
    EXPECT_EQ(reading.layout->cells.size(), 290u);
}

}  // namespace
}  // namespace drev::testing
