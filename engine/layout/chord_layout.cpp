/*
 * Keeps the layout in use for the whole program, in one shared pointer beside a counter that goes
 * up with each UseLayout call, and lays a layout's changed cells over filled tables. ApplyLayout
 * copies each key-string into LayoutText and sets its mark in LayoutMark. The questions about a
 * single cell search the layout in use instead and fall back on the constant built-in text, so
 * they need no tables.
 */
#include "engine/layout/chord_layout.h"

#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <algorithm>

namespace drev {
namespace {

std::shared_ptr<const ChordLayout>& InUse() {
    static std::shared_ptr<const ChordLayout> layout;
    return layout;
}

unsigned generation = 0;

// The pointer leads into the layout in use and is good only while that layout lives. The first
// match counts here, the last one in ApplyLayout; ReadLayoutText refuses a cell given twice, so
// for its layouts the two agree.
const LayoutCellChange* FindChange(int row, int column) {
    const ChordLayout* layout = LayoutInUse();
    if (!layout) return nullptr;
    const auto found = std::find_if(layout->cells.begin(), layout->cells.end(), [&](const LayoutCellChange& cell) {
        return cell.row == row && cell.column == column;
    });
    return found == layout->cells.end() ? nullptr : &*found;
}

// The flag picks the reader because the same bytes stand for different characters in the two
// encodings.
bool TypesText(const LayoutCellChange& cell) {
    const ReadResult read = cell.utf8 ? ReadUnicodeKeyString(cell.keyString) : ReadKeyString(cell.keyString);
    return std::any_of(read.actions.begin(), read.actions.end(),
                       [](const KeyAction& action) { return action.kind == KeyAction::Kind::TypeChar; });
}

}  // namespace

void UseLayout(std::shared_ptr<const ChordLayout> layout) {
    InUse() = std::move(layout);
    ++generation;
}

const ChordLayout* LayoutInUse() { return InUse().get(); }

std::shared_ptr<const ChordLayout> SharedLayoutInUse() { return InUse(); }

unsigned LayoutGeneration() { return generation; }

void ApplyLayout(const ChordLayout& layout, ChordTables& tables) {
    for (const LayoutCellChange& cell : layout.cells) {
        if (cell.row < 1 || cell.row >= ShiftChordRow || cell.column < 1 || cell.column > LayoutColumnCount)
            continue;  // the reader never gives such a cell: the mode chords stay as they are
        tables.LayoutText[cell.row][cell.column] = cell.keyString;
        tables.LayoutMark[cell.row][cell.column] = {true, cell.utf8, TypesText(cell)};
    }
}

std::string LayoutCellText(int row, int column) {
    if (const LayoutCellChange* cell = FindChange(row, column))
        return cell->utf8 ? cell->keyString : Cp1252ToUtf8(cell->keyString);
    return Cp1252ToUtf8(ConstLayoutText(row, column));
}

bool LayoutChangesCell(int row, int column) { return FindChange(row, column) != nullptr; }

}  // namespace drev
