// A layout of one's own: the cells it changes in the five columns of rows
// 1 to 58, over the built-in layout. The program chooses one at start, before
// any engine builds its tables; every engine, chart and lesson built after
// that follows it. The mode chords (rows 59 to 63) and the Braille table are
// never part of a layout, so no layout can lock anyone in a mode.
#pragma once

#include "engine/interfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace drev {

struct ChordTables;

// One changed cell. The key-string is kept as Windows-1252 when every
// character has a byte there, so that such a cell is typed exactly as a
// built-in one; otherwise it is UTF-8.
struct LayoutCellChange {
    Int16 row = 0;     // 1..58
    Int16 column = 0;  // 1..5
    std::string keyString;
    bool utf8 = false;
    int line = 0;  // where the file gave it
};

struct ChordLayout {
    std::string name;      // "German", as the file names it (UTF-8); empty: none given
    std::string language;  // "de", as the file names it; empty: none given
    std::string file;      // where it was read from
    std::vector<LayoutCellChange> cells;
};

// The layout in use; nullptr (the start) is the built-in layout.
void UseLayout(std::shared_ptr<const ChordLayout> layout);
const ChordLayout* LayoutInUse();
std::shared_ptr<const ChordLayout> SharedLayoutInUse();  // to put it back after another

// Counts every change of the layout in use, so that what is drawn from the
// tables knows when to draw again.
unsigned LayoutGeneration();

// The cells of a layout over tables already filled with the built-in
// layout, and their marks.
void ApplyLayout(const ChordLayout& layout, ChordTables& tables);

// A cell of the layout in use as a UTF-8 key-string (row 1..63, column 1..5).
std::string LayoutCellText(int row, int column);

// Whether the layout in use changes this cell.
bool LayoutChangesCell(int row, int column);

}  // namespace drev
