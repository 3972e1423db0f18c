// The layout file's reader over any bytes: a file is read whole or refused
// with one fault, on one of its lines, said as one plain line; an accepted
// layout changes only cells of rows 1 to 58, each once, with a key-string
// the key-string reader takes; filled into the tables it leaves the mode
// chords empty; and written out again it reads back the same.
#include "fuzz/fuzz_check.h"

#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/layout/layout_file.h"
#include "engine/text/shown_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace {

using drev::fuzz::Check;

std::string Utf8Of(const drev::LayoutCellChange& cell) {
    return cell.utf8 ? cell.keyString : drev::Cp1252ToUtf8(cell.keyString);
}

void CheckLayout(const drev::ChordLayout& layout) {
    std::set<int> cells;
    for (const drev::LayoutCellChange& cell : layout.cells) {
        Check(cell.row >= 1 && cell.row < drev::ShiftChordRow, "a cell outside rows 1 to 58");
        Check(cell.column >= 1 && cell.column <= drev::LayoutColumnCount, "a cell outside the five columns");
        Check(cells.insert(cell.row * 8 + cell.column).second, "one cell given twice");
        const drev::ReadResult read =
            cell.utf8 ? drev::ReadUnicodeKeyString(cell.keyString) : drev::ReadKeyString(cell.keyString);
        Check(read.ok(), "a cell whose key-string the reader refuses");
        drev::fuzz::CheckModifiersBalance(read.actions);
        Check(cell.utf8 == !drev::Utf8ToCp1252(Utf8Of(cell)).has_value(),
              "a cell in UTF-8 that Windows-1252 could hold, or the other way round");
    }
    drev::UseLayout(std::make_shared<const drev::ChordLayout>(layout));
    // On the heap: clang 14 crashes compiling a ChordTables on the stack.
    const auto owned = std::make_unique<drev::ChordTables>();
    drev::ChordTables& tables = *owned;
    drev::FillChordTables(tables);
    drev::UseLayout(nullptr);
    for (int row = drev::ShiftChordRow; row <= drev::RowCount; ++row)
        for (int column = 1; column <= drev::LayoutColumnCount; ++column)
            Check(tables.LayoutText[row][column].empty() && !tables.LayoutMark[row][column].changed,
                  "a mode chord's cell changed");
    for (const drev::LayoutCellChange& cell : layout.cells)
        Check(tables.LayoutText[cell.row][cell.column] == cell.keyString, "a cell not in the tables");

    // Written out, each key-string between quotes, it reads back the same.
    std::string text;
    for (const drev::LayoutCellChange& cell : layout.cells)
        text += drev::ChordKeys(drev::ChordOfRow(cell.row)) + " " +
                std::string(drev::LayoutColumnName(cell.column)) + " \"" + Utf8Of(cell) + "\"\n";
    const drev::LayoutReading again = drev::ReadLayoutText(text, "again");
    Check(again.layout.has_value(), "a layout written out is refused");
    Check(again.layout->cells.size() == layout.cells.size(), "a layout written out reads back other cells");
    for (std::size_t i = 0; i < layout.cells.size(); ++i)
        Check(again.layout->cells[i].row == layout.cells[i].row &&
                  again.layout->cells[i].column == layout.cells[i].column &&
                  again.layout->cells[i].keyString == layout.cells[i].keyString,
              "a layout written out reads back other cells");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const drev::LayoutReading reading = drev::ReadLayoutText(bytes, "fuzz.layout");
    Check(reading.layout.has_value() != reading.fault.has_value(), "neither a layout nor a fault, or both");
    if (reading.fault) {
        const long lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
        Check(reading.fault->line >= 0 && reading.fault->line <= lines, "a fault on a line the file lacks");
        drev::fuzz::CheckPlainLine(drev::ShownText(drev::LayoutFaultLine("fuzz.layout", *reading.fault)));
        return 0;
    }
    CheckLayout(*reading.layout);
    return 0;
}
