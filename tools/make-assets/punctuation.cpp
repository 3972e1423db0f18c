// The punctuation chart: the chords of one key in each hand, with the
// character of the Symbols mode above each diagram and the one of the
// other modes below it.
#include "chord_tables.h"
#include "layout_labels.h"
#include "pictures.h"
#include "two_mode_chart.h"

namespace drev::assets {

QImage DrawPunctuation() {
    // Rows 31 to 36 of the layout: B+F, C+E, C+D, A+F, A+E, B+D.
    TwoModeChart chart{
        .size = {436, 160},
        .background = QColor(200, 200, 200),
        .panel = QColor(255, 252, 204),
        .panelEdge = QColor(170, 160, 90),
        .cell = 15,
        .diagramTop = 58,
        .characterSize = 24,
        .heading = "Punctuation in all modes",
        .headingColour = Qt::black,
        .aboveCaption = "Symbols",
        .belowCaption = "abc, ABC\nand 123",
        .chords = {},
        .footnotes = {},
        .footnoteColour = Qt::black,
    };
    for (int row = 31; row <= 36; ++row) {
        const int code = ChordOfLayoutRow(row);
        chart.chords.push_back({code, DisplayCellOfChord(code, LettersColumn), Qt::black,
                                DisplayCellOfChord(code, SymbolsColumn), QColor(150, 0, 0)});
    }
    return DrawTwoModeChart(chart);
}

}  // namespace drev::assets
