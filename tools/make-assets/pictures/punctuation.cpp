// The punctuation chart: the chords of one key in each hand, with the
// character of the Symbols mode above each diagram and the one of the
// other modes below it.
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"
#include "tools/make-assets/drawing/two_mode_chart.h"

namespace drev::assets {

QImage DrawPunctuation() {
    const charts::TwoModeChart content = charts::Punctuation();
    TwoModeChart chart{
        .size = {436, 160},
        .background = QColor(200, 200, 200),
        .panel = QColor(255, 252, 204),
        .panelEdge = QColor(170, 160, 90),
        .cell = 15,
        .diagramTop = 58,
        .characterSize = 24,
        .heading = FromUtf8(content.heading),
        .headingColour = Qt::black,
        .aboveCaption = FromUtf8(content.above.modes),
        .belowCaption = FromUtf8(content.below.modes),
        .chords = {},
        .footnotes = {},
        .footnoteColour = Qt::black,
    };
    for (std::size_t i = 0; i < content.below.chords.size(); ++i)
        chart.chords.push_back({content.below.chords[i].code, Shown(content.below.chords[i]), Qt::black,
                                Shown(content.above.chords[i]), QColor(150, 0, 0)});
    return DrawTwoModeChart(chart);
}

}  // namespace drev::assets
