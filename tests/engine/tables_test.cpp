// Every cell of the layout and the Braille table, against a transcription
// made by hand from the printed layout, independent of the engine's data.
#include "engine/chord_engine.h"
#include "engine/chord_tables.h"
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace drev::testing {
namespace {

// Gives each key one bit, A = 1 up to F = 32, and joins them: "BE" is 2 + 16 = 18, "ACDF" is 1 + 4
// + 8 + 32 = 45. The order of the letters does not matter and an empty string gives 0. Letters
// outside A to F would set bits beyond the 63 chords.
int CodeOf(std::string_view keys) {
    int code = 0;
    for (char k : keys) code |= 1 << (k - 'A');
    return code;
}

// One printed line of the layout. Row and chord code are different numbers: row 7 is the chord DE,
// whose code is 8 + 16 = 24. The tests check the way from one to the other in both directions.
struct LayoutRow {
    int row;
    // Written in alphabetical order, because the string is also compared with what ChordKeys
    // returns for the code.
    const char* keys;
    // Columns count from 1, as in the engine's table, so the same column number reads both sides
    // of a comparison.
    NumberedTable<const char*, 1, 5> cells;  // letters, capitals, numbers, symbols, function keys
};

// Windows-1252 bytes written in octal: \374 u-umlaut, \334 U-umlaut,
// \345 a-ring, \305 A-ring, \344 a-umlaut, \304 A-umlaut, \366 o-umlaut,
// \326 O-umlaut, \275 one half, \245 yen, \243 pound, \241 and \277 the
// inverted marks, \264 acute, \250 diaeresis, \247 section, \244 currency.
constexpr LayoutRow Layout[] = {
    { 1, "A", {"a", "A", "1", "{LEFT}{UP}", "{F1}"}},
    { 2, "B", {"b", "B", "2", "{LEFT}", "{F2}"}},
    { 3, "C", {"c", "C", "3", "{LEFT}{DOWN}", "{F3}"}},
    { 4, "D", {"d", "D", "4", "{RIGHT}{UP}", "{F4}"}},
    { 5, "E", {"e", "E", "5", "{RIGHT}", "{F5}"}},
    { 6, "F", {"f", "F", "6", "{RIGHT}{DOWN}", "{F6}"}},
    { 7, "DE", {"g", "G", "0", "{UP}{RIGHT}{RIGHT}", "{F10}"}},
    { 8, "ADE", {"h", "H", "7", "{UP}{UP}{RIGHT}", "{F7}"}},
    { 9, "BDE", {"i", "I", "8", "8", "{F8}"}},
    {10, "CDE", {"j", "J", "9", "9", "{F9}"}},
    {11, "EF", {"k", "K", "#", "{DOWN}{RIGHT}{RIGHT}", ""}},
    {12, "AEF", {"l", "L", "\275", "\275", "{F11}"}},
    {13, "BEF", {"m", "M", "&", "&", "{F12}"}},
    {14, "CEF", {"n", "N", "@", "{DOWN}{DOWN}{RIGHT}", "{F13}"}},
    {15, "AB", {"o", "O", "{+}", "{UP}{LEFT}{LEFT}", ""}},
    {16, "ABD", {"p", "P", "{%}", "{UP}{UP}{LEFT}", "{F14}"}},
    {17, "ABE", {"q", "Q", "=", "=", "{F15}"}},
    {18, "ABF", {"r", "R", "\245", "\245", "{F16}"}},
    {19, "BC", {"s", "S", "*", "{DOWN}{LEFT}{LEFT}", ""}},
    {20, "BCD", {"t", "T", "e", "e", ""}},
    {21, "BCE", {"u", "U", "$", "$", ""}},
    {22, "BCF", {"v", "V", "\243", "{DOWN}{DOWN}{LEFT}", ""}},
    {23, "DF", {"w", "W", "{(}", "{(}", "{HELP}"}},
    {24, "ADF", {"x", "X", "{[}", "{[}", "{NUMLOCK}"}},
    {25, "BDF", {"y", "Y", "<", "<", "{SCROLLLOCK}"}},
    {26, "CDF", {"z", "Z", "{{}", "{{}", "{PRTSC}"}},
    {27, "AC", {"\374", "\334", "{)}", "{)}", ""}},
    {28, "ACD", {"\345", "\305", "{]}", "{]}", ""}},
    {29, "ACE", {"\344", "\304", ">", ">", ""}},
    {30, "ACF", {"\366", "\326", "{}}", "{}}", "{CLEAR}"}},
    {31, "BF", {".", ".", ".", ":", "."}},
    {32, "CE", {",", ",", ",", ";", ","}},
    {33, "CD", {"!", "!", "!", "\241", "!"}},
    {34, "AF", {"?", "?", "?", "\277", "?"}},
    {35, "AE", {"-", "-", "-", "_", "-"}},
    {36, "BD", {"'", "'", "'", "\"", "'"}},
    {37, "ABEF", {"\\", "\\", "\\", "`", "`"}},
    {38, "BCDE", {"/", "/", "/", "\264", "\264"}},
    {39, "ACEF", {"\250", "\250", "\250", "|", "\250"}},
    {40, "BCDF", {"{~}", "{~}", "{~}", "\247", "\247"}},
    {41, "ACDE", {"{^}", "{^}", "{^}", "\244", "\244"}},
    {42, "AD", {"{UP}", "{UP}", "{UP}", "{UP}", "{UP}"}},
    {43, "CF", {"{DOWN}", "{DOWN}", "{DOWN}", "{DOWN}", "{DOWN}"}},
    {44, "ABDE", {"{PGUP}", "{PGUP}", "{PGUP}", "{UP}{UP}", "{PGUP}"}},
    {45, "BCEF", {"{PGDN}", "{PGDN}", "{PGDN}", "{DOWN}{DOWN}", "{PGDN}"}},
    {46, "ABC", {"{BS}", "{BS}", "{BS}", "{BS}", "{BS}"}},
    {47, "ABCD", {"{LEFT}", "{LEFT}", "{LEFT}", "{LEFT}", "{LEFT}"}},
    {48, "ABCE", {"^{LEFT}", "^{LEFT}", "^{LEFT}", "^{LEFT}", "^{LEFT}"}},
    {49, "ABCF", {"{HOME}", "{HOME}", "{HOME}", "{HOME}", "{HOME}"}},
    {50, "DEF", {" ", " ", " ", " ", ""}},
    {51, "ADEF", {"{RIGHT}", "{RIGHT}", "{RIGHT}", "{RIGHT}", "{RIGHT}"}},
    {52, "BDEF", {"^{RIGHT}", "^{RIGHT}", "^{RIGHT}", "^{RIGHT}", "^{RIGHT}"}},
    {53, "CDEF", {"{END}", "{END}", "{END}", "{END}", "{END}"}},
    {54, "ABDEF", {"{ENTER}", "{ENTER}", "{ENTER}", "{ENTER}", "{ENTER}"}},
    {55, "ACDEF", {"{TAB}", "{TAB}", "{TAB}", "{TAB}", "{TAB}"}},
    {56, "ABCDE", {"{ESC}", "{ESC}", "{ESC}", "{ESC}", "{ESC}"}},
    {57, "BCDEF", {"{DEL}", "{DEL}", "{DEL}", "{DEL}", "{DEL}"}},
    {58, "ABDF", {"{INSERT}", "{INSERT}", "{INSERT}", "{INSERT}", "{INSERT}"}},
    {59, "BE", {"", "", "", "", ""}},
    {60, "ACDF", {"", "", "", "", ""}},
    {61, "ABCDEF", {"", "", "", "", ""}},
    {62, "ABCDF", {"", "", "", "", ""}},
    {63, "ABCEF", {"", "", "", "", ""}},
};

// One Braille cell that types something. It needs no row number, since the Braille table is
// indexed by the chord code itself.
struct BrailleCell {
    const char* keys;                  // the dots: A is dot 1 ... F is dot 6
    NumberedTable<const char*, 1, 3> cells;  // letters, capitals, numbers
};

// Listed by rising code; a code left out, such as 4 for C alone, is expected to be empty in all
// three columns. The letters a to j carry the digits 1 to 9 and 0. Backspace, Enter and space read
// the same in each column, so they work in every Braille state, while most other cells have no
// number text.
constexpr BrailleCell Braille[] = {
    {"A", {"a", "A", "1"}},
    {"B", {",", ",", ""}},
    {"AB", {"b", "B", "2"}},
    {"AC", {"k", "K", ""}},
    {"BC", {";", ";", ""}},
    {"ABC", {"l", "L", ""}},
    {"AD", {"c", "C", "3"}},
    {"BD", {"i", "I", "9"}},
    {"ABD", {"f", "F", "6"}},
    {"CD", {"/", "/", ""}},
    {"ACD", {"m", "M", ""}},
    {"BCD", {"s", "S", ""}},
    {"ABCD", {"p", "P", ""}},
    {"AE", {"e", "E", "5"}},
    {"BE", {":", ":", ""}},
    {"ABE", {"h", "H", "8"}},
    {"ACE", {"o", "O", ""}},
    {"BCE", {"!", "!", ""}},
    {"ABCE", {"r", "R", ""}},
    {"DE", {"{BS}", "{BS}", "{BS}"}},
    {"ADE", {"d", "D", "4"}},
    {"BDE", {"j", "J", "0"}},
    {"ABDE", {"g", "G", "7"}},
    {"CDE", {"{ENTER}", "{ENTER}", "{ENTER}"}},
    {"ACDE", {"n", "N", ""}},
    {"BCDE", {"t", "T", ""}},
    {"ABCDE", {"q", "Q", ""}},
    {"CF", {"-", "-", ""}},
    {"ACF", {"u", "U", ""}},
    {"BCF", {"?", "'", ""}},
    {"ABCF", {"v", "V", ""}},
    {"ACDF", {"x", "X", ""}},
    {"BCDF", {" the ", " THE ", ""}},
    {"ABCDF", {" and ", " AND ", ""}},
    {"BEF", {".", ".", ""}},
    {"CEF", {"\"", "\"", ""}},
    {"ACEF", {"z", "Z", ""}},
    {"BCEF", {"{(}", "{)}", ""}},
    {"ABCEF", {" of ", " OF ", ""}},
    {"DEF", {" ", " ", " "}},
    {"BDEF", {"w", "W", ""}},
    {"ACDEF", {"y", "Y", ""}},
    {"BCDEF", {" with ", " WITH ", ""}},
    {"ABCDEF", {" for ", " FOR ", ""}},
};

// Gives each test a fresh engine whose tables are read without a chord being pressed.
class TablesTest : public ::testing::Test {
protected:
    // Must stay above tables: members are initialised in this order, and the reference is taken
    // from the engine inside the rig.
    EngineRig rig;
    const ChordTables& tables = rig.engine.Tables();
};

// The weights are held in the engine's table and also computed by a function, so both are checked.
// Keys count from 1: key 1 weighs 1 and key 6 weighs 32, the same bits CodeOf sets.
TEST_F(TablesTest, KeyWeightsArePowersOfTwo) {
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(tables.KeyWeight[k], 1 << (k - 1)) << "key " << k;
        EXPECT_EQ(ConstKeyWeight(k), 1 << (k - 1)) << "key " << k;
    }
}

// Takes each transcribed line through both sets of lookups: code to row, row to code, code to key
// names, then the five texts. Two lines with the same row number could not both pass, because
// ChordOfRow gives one code for a row.
TEST_F(TablesTest, EveryLayoutCellAndChordRow) {
    // Collects the codes to show that the transcription is complete: the letters A to F make 63
    // chords, so 63 different codes leave none out and a chord written twice would lower the
    // count.
    std::set<int> codes;
    for (const LayoutRow& line : Layout) {
        const int code = CodeOf(line.keys);
        codes.insert(code);
        SCOPED_TRACE(std::string("row ") + std::to_string(line.row) + " chord " + line.keys);
        EXPECT_EQ(tables.ChordRow[code], line.row);
        EXPECT_EQ(ConstChordRow(code), line.row);
        EXPECT_EQ(ChordOfRow(line.row), code);
        EXPECT_EQ(ChordKeys(code), line.keys);
        for (int column = 1; column <= 5; ++column) {
            EXPECT_EQ(tables.LayoutText[line.row][column], line.cells[column]) << "column " << column;
            EXPECT_EQ(ConstLayoutText(line.row, column), line.cells[column]) << "column " << column;
        }
    }
    EXPECT_EQ(codes.size(), 63u) << "the transcription names each chord once";
    // Zero stands for no chord and no row in both directions, and a row number just past the last,
    // 64, also gives 0.
    EXPECT_EQ(tables.ChordRow[0], 0);
    EXPECT_EQ(ChordOfRow(0), 0);
    EXPECT_EQ(ChordOfRow(64), 0);
}

TEST_F(TablesTest, EveryBrailleCellListedOrEmpty) {
    // Starts with null in each place, which marks a code the transcription does not list. The
    // pointers lead into the constant array above, so they stay valid. If a cell were listed
    // twice, the later one would replace the earlier without a word.
    ChordTable<const BrailleCell*> byCode{};
    for (const BrailleCell& cell : Braille) byCode[CodeOf(cell.keys)] = &cell;
    // Starts at 0, so the cell without dots is checked as well; nothing is listed for it and its
    // texts must be empty.
    for (int code = 0; code < 64; ++code) {
        SCOPED_TRACE("cell " + std::to_string(code));
        for (int column = 1; column <= 3; ++column) {
            // Held as a std::string so that the comparisons below go by the characters and not by
            // the addresses of two literals.
            const std::string expected = byCode[code] ? byCode[code]->cells[column] : "";
            EXPECT_EQ(tables.BrailleText[code][column], expected) << "column " << column;
            EXPECT_EQ(ConstBrailleText(code, column), expected) << "column " << column;
        }
    }
}

}  // namespace
}  // namespace drev::testing
