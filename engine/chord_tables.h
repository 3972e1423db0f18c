// The fixed data of the chord engine: key weights, the row of each chord,
// the five-column layout and the three-column Braille table.
#pragma once

#include "engine/interfaces.h"
#include "engine/numbered_table.h"

#include <string>
#include <string_view>

namespace drev {

inline constexpr int KeyCount = 6;
inline constexpr int RowCount = 63;
inline constexpr int LayoutColumnCount = 5;
inline constexpr int BrailleColumnCount = 3;

// Columns of the layout.
inline constexpr Int16 LettersColumn = 1;
inline constexpr Int16 CapitalsColumn = 2;
inline constexpr Int16 NumbersColumn = 3;
inline constexpr Int16 SymbolsColumn = 4;   // symbols and game controls
inline constexpr Int16 FunctionColumn = 5;

// Rows of the five mode chords.
inline constexpr Int16 ShiftChordRow = 59;    // BE
inline constexpr Int16 SymbolsChordRow = 60;  // ACDF
inline constexpr Int16 AllSixChordRow = 61;   // ABCDEF
inline constexpr Int16 CtrlChordRow = 62;     // ABCDF
inline constexpr Int16 AltChordRow = 63;      // ABCEF

// What a layout of one's own (layout/chord_layout.h) made of a layout cell;
// all false with the built-in layout.
struct LayoutCellMark {
    bool changed = false;    // the layout gave this cell
    bool utf8 = false;       // its key-string is UTF-8, not Windows-1252
    bool typesText = false;  // it types a character (the typing test counts it)
    friend bool operator==(const LayoutCellMark&, const LayoutCellMark&) = default;
};

// Tables by the engine's numbers (numbered_table.h).
template <typename T>
using KeyTable = NumberedTable<T, 1, KeyCount>;  // key 1 (A) to 6 (F)
template <typename T>
using ChordTable = NumberedTable<T, 0, 63>;  // chord code, 0 for no key
template <typename T, int Columns>
using RowTable = NumberedTable<NumberedTable<T, 1, Columns>, 1, RowCount>;  // [row][column]

// The tables as the engine holds them once BuildChordTables has filled them:
// KeyWeight[1..6], ChordRow[0..63], LayoutText[1..63][1..5] and
// BrailleText[0..63][1..3].
struct ChordTables {
    KeyTable<Int16> KeyWeight{};
    ChordTable<Int16> ChordRow{};
    RowTable<Cp1252String, LayoutColumnCount> LayoutText{};
    ChordTable<NumberedTable<Cp1252String, 1, BrailleColumnCount>> BrailleText{};
    // What a layout of one's own made of each layout cell.
    RowTable<LayoutCellMark, LayoutColumnCount> LayoutMark{};
};

// Fills every table with the layout's values: the built-in layout, with the
// cells of the layout in use (layout/chord_layout.h) over it.
void FillChordTables(ChordTables& tables);

// Read-only views of the constant source data, for code that draws or
// documents the layout (the charts, the tests). Same indexes as above.
Int16 ConstKeyWeight(int key);
Int16 ConstChordRow(int code);
std::string_view ConstLayoutText(int row, int column);
std::string_view ConstBrailleText(int code, int column);

// The chord code of a row (inverse of ChordRow), 0 for a row outside 1..63.
Int16 ChordOfRow(int row);

// "ADE" for 25: the keys of a chord, A to F.
std::string ChordKeys(int code);

}  // namespace drev
