#include "engine/chord_tables.h"

#include "engine/layout/chord_layout.h"

#include <string>

namespace drev {
namespace {

// One row of the layout: its chord code and its five cells (letters,
// capitals, numbers, symbols and game controls, function keys), in the
// key-string notation, Windows-1252 bytes. Rows 59 to 63 are the mode
// chords: they are acted on directly and their cells stay empty.
struct LayoutRow {
    Int16 code;
    NumberedTable<const char*, 1, LayoutColumnCount> cell;
};

#define X5(s) {s, s, s, s, s}

constexpr LayoutRow Layout[RowCount] = {
    /*  1 A      */ {1, {"a", "A", "1", "{LEFT}{UP}", "{F1}"}},
    /*  2 B      */ {2, {"b", "B", "2", "{LEFT}", "{F2}"}},
    /*  3 C      */ {4, {"c", "C", "3", "{LEFT}{DOWN}", "{F3}"}},
    /*  4 D      */ {8, {"d", "D", "4", "{RIGHT}{UP}", "{F4}"}},
    /*  5 E      */ {16, {"e", "E", "5", "{RIGHT}", "{F5}"}},
    /*  6 F      */ {32, {"f", "F", "6", "{RIGHT}{DOWN}", "{F6}"}},
    /*  7 DE     */ {24, {"g", "G", "0", "{UP}{RIGHT}{RIGHT}", "{F10}"}},
    /*  8 ADE    */ {25, {"h", "H", "7", "{UP}{UP}{RIGHT}", "{F7}"}},
    /*  9 BDE    */ {26, {"i", "I", "8", "8", "{F8}"}},
    /* 10 CDE    */ {28, {"j", "J", "9", "9", "{F9}"}},
    /* 11 EF     */ {48, {"k", "K", "#", "{DOWN}{RIGHT}{RIGHT}", ""}},
    /* 12 AEF    */ {49, {"l", "L", "\xBD", "\xBD", "{F11}"}},  // ½
    /* 13 BEF    */ {50, {"m", "M", "&", "&", "{F12}"}},
    /* 14 CEF    */ {52, {"n", "N", "@", "{DOWN}{DOWN}{RIGHT}", "{F13}"}},
    /* 15 AB     */ {3, {"o", "O", "{+}", "{UP}{LEFT}{LEFT}", ""}},
    /* 16 ABD    */ {11, {"p", "P", "{%}", "{UP}{UP}{LEFT}", "{F14}"}},
    /* 17 ABE    */ {19, {"q", "Q", "=", "=", "{F15}"}},
    /* 18 ABF    */ {35, {"r", "R", "\xA5", "\xA5", "{F16}"}},  // ¥
    /* 19 BC     */ {6, {"s", "S", "*", "{DOWN}{LEFT}{LEFT}", ""}},
    /* 20 BCD    */ {14, {"t", "T", "e", "e", ""}},
    /* 21 BCE    */ {22, {"u", "U", "$", "$", ""}},
    /* 22 BCF    */ {38, {"v", "V", "\xA3", "{DOWN}{DOWN}{LEFT}", ""}},  // £
    /* 23 DF     */ {40, {"w", "W", "{(}", "{(}", "{HELP}"}},
    /* 24 ADF    */ {41, {"x", "X", "{[}", "{[}", "{NUMLOCK}"}},
    /* 25 BDF    */ {42, {"y", "Y", "<", "<", "{SCROLLLOCK}"}},
    /* 26 CDF    */ {44, {"z", "Z", "{{}", "{{}", "{PRTSC}"}},
    /* 27 AC     */ {5, {"\xFC", "\xDC", "{)}", "{)}", ""}},   // ü Ü
    /* 28 ACD    */ {13, {"\xE5", "\xC5", "{]}", "{]}", ""}},  // å Å
    /* 29 ACE    */ {21, {"\xE4", "\xC4", ">", ">", ""}},      // ä Ä
    /* 30 ACF    */ {37, {"\xF6", "\xD6", "{}}", "{}}", "{CLEAR}"}},  // ö Ö
    /* 31 BF     */ {34, {".", ".", ".", ":", "."}},
    /* 32 CE     */ {20, {",", ",", ",", ";", ","}},
    /* 33 CD     */ {12, {"!", "!", "!", "\xA1", "!"}},  // ¡
    /* 34 AF     */ {33, {"?", "?", "?", "\xBF", "?"}},  // ¿
    /* 35 AE     */ {17, {"-", "-", "-", "_", "-"}},
    /* 36 BD     */ {10, {"'", "'", "'", "\"", "'"}},
    /* 37 ABEF   */ {51, {"\\", "\\", "\\", "`", "`"}},
    /* 38 BCDE   */ {30, {"/", "/", "/", "\xB4", "\xB4"}},  // ´
    /* 39 ACEF   */ {53, {"\xA8", "\xA8", "\xA8", "|", "\xA8"}},  // ¨
    /* 40 BCDF   */ {46, {"{~}", "{~}", "{~}", "\xA7", "\xA7"}},  // §
    /* 41 ACDE   */ {29, {"{^}", "{^}", "{^}", "\xA4", "\xA4"}},  // ¤
    /* 42 AD     */ {9, X5("{UP}")},
    /* 43 CF     */ {36, X5("{DOWN}")},
    /* 44 ABDE   */ {27, {"{PGUP}", "{PGUP}", "{PGUP}", "{UP}{UP}", "{PGUP}"}},
    /* 45 BCEF   */ {54, {"{PGDN}", "{PGDN}", "{PGDN}", "{DOWN}{DOWN}", "{PGDN}"}},
    /* 46 ABC    */ {7, X5("{BS}")},
    /* 47 ABCD   */ {15, X5("{LEFT}")},
    /* 48 ABCE   */ {23, X5("^{LEFT}")},
    /* 49 ABCF   */ {39, X5("{HOME}")},
    /* 50 DEF    */ {56, {" ", " ", " ", " ", ""}},
    /* 51 ADEF   */ {57, X5("{RIGHT}")},
    /* 52 BDEF   */ {58, X5("^{RIGHT}")},
    /* 53 CDEF   */ {60, X5("{END}")},
    /* 54 ABDEF  */ {59, X5("{ENTER}")},
    /* 55 ACDEF  */ {61, X5("{TAB}")},
    /* 56 ABCDE  */ {31, X5("{ESC}")},
    /* 57 BCDEF  */ {62, X5("{DEL}")},
    /* 58 ABDF   */ {43, X5("{INSERT}")},
    /* 59 BE     */ {18, X5("")},  // Shift chord
    /* 60 ACDF   */ {45, X5("")},  // Symbols chord
    /* 61 ABCDEF */ {63, X5("")},  // all-six chord
    /* 62 ABCDF  */ {47, X5("")},  // Ctrl chord
    /* 63 ABCEF  */ {55, X5("")},  // Alt chord
};

#undef X5

// The Braille table: the chord code read as a six-dot cell (key A is dot 1
// ... key F dot 6), with its letters, capitals and numbers cells. Cells not
// listed type nothing.
struct BrailleCell {
    Int16 code;
    NumberedTable<const char*, 1, BrailleColumnCount> cell;
};

constexpr BrailleCell Braille[] = {
    {1, {"a", "A", "1"}},          {2, {",", ",", ""}},
    {3, {"b", "B", "2"}},          {5, {"k", "K", ""}},
    {6, {";", ";", ""}},           {7, {"l", "L", ""}},
    {9, {"c", "C", "3"}},          {10, {"i", "I", "9"}},
    {11, {"f", "F", "6"}},         {12, {"/", "/", ""}},
    {13, {"m", "M", ""}},          {14, {"s", "S", ""}},
    {15, {"p", "P", ""}},          {17, {"e", "E", "5"}},
    {18, {":", ":", ""}},          {19, {"h", "H", "8"}},
    {21, {"o", "O", ""}},          {22, {"!", "!", ""}},
    {23, {"r", "R", ""}},          {24, {"{BS}", "{BS}", "{BS}"}},
    {25, {"d", "D", "4"}},         {26, {"j", "J", "0"}},
    {27, {"g", "G", "7"}},         {28, {"{ENTER}", "{ENTER}", "{ENTER}"}},
    {29, {"n", "N", ""}},          {30, {"t", "T", ""}},
    {31, {"q", "Q", ""}},          {36, {"-", "-", ""}},
    {37, {"u", "U", ""}},          {38, {"?", "'", ""}},
    {39, {"v", "V", ""}},          {45, {"x", "X", ""}},
    {46, {" the ", " THE ", ""}},  {47, {" and ", " AND ", ""}},
    {50, {".", ".", ""}},          {52, {"\"", "\"", ""}},
    {53, {"z", "Z", ""}},          {54, {"{(}", "{)}", ""}},
    {55, {" of ", " OF ", ""}},    {56, {" ", " ", " "}},
    {58, {"w", "W", ""}},          {61, {"y", "Y", ""}},
    {62, {" with ", " WITH ", ""}}, {63, {" for ", " FOR ", ""}},
};

const BrailleCell* FindBrailleCell(int code) {
    for (const auto& cell : Braille)
        if (cell.code == code) return &cell;
    return nullptr;
}

}  // namespace

void FillChordTables(ChordTables& tables) {
    for (int k = 1; k <= KeyCount; ++k) tables.KeyWeight[k] = static_cast<Int16>(1 << (k - 1));
    tables.ChordRow.fill(0);
    for (int row = 1; row <= RowCount; ++row) {
        const LayoutRow& source = Layout[row - 1];
        tables.ChordRow[source.code] = static_cast<Int16>(row);
        for (int column = 1; column <= LayoutColumnCount; ++column)
            tables.LayoutText[row][column] = source.cell[column];
    }
    for (auto& cells : tables.BrailleText)
        for (auto& text : cells) text.clear();
    for (const auto& cell : Braille)
        for (int column = 1; column <= BrailleColumnCount; ++column)
            tables.BrailleText[cell.code][column] = cell.cell[column];
    for (auto& marks : tables.LayoutMark) marks.fill({});
    if (const ChordLayout* layout = LayoutInUse()) ApplyLayout(*layout, tables);
}

Int16 ConstKeyWeight(int key) {
    return static_cast<Int16>(key >= 1 && key <= KeyCount ? 1 << (key - 1) : 0);
}

Int16 ConstChordRow(int code) {
    for (int row = 1; row <= RowCount; ++row)
        if (Layout[row - 1].code == code) return static_cast<Int16>(row);
    return 0;
}

Int16 ChordOfRow(int row) {
    return row >= 1 && row <= RowCount ? Layout[row - 1].code : 0;
}

std::string_view ConstLayoutText(int row, int column) {
    if (row < 1 || row > RowCount || column < 1 || column > LayoutColumnCount) return {};
    return Layout[row - 1].cell[column];
}

std::string_view ConstBrailleText(int code, int column) {
    const BrailleCell* cell = FindBrailleCell(code);
    if (!cell || column < 1 || column > BrailleColumnCount) return {};
    return cell->cell[column];
}

std::string ChordKeys(int code) {
    std::string keys;
    for (int k = 0; k < KeyCount; ++k)
        if (code & (1 << k)) keys += static_cast<char>('A' + k);
    return keys;
}

}  // namespace drev
