// The accent-mark chart: the chords of two keys in each hand, with the
// character of the Symbols mode above each diagram, the one of the other
// modes below it, and the name of the accent mark among them.
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"
#include "tools/make-assets/drawing/two_mode_chart.h"

namespace drev::assets {
namespace {

const QColor AccentGreen(0, 120, 0);

// Accent marks are drawn green, other characters black.
QColor ColourOf(const charts::ChartEntry& entry) { return entry.note.empty() ? Qt::black : AccentGreen; }

}  // namespace

QImage DrawAccents() {
    const charts::TwoModeChart content = charts::Accents();
    TwoModeChart chart{
        .size = {384, 141},
        .background = QColor(200, 200, 200),
        .panel = QColor(248, 248, 244),
        .panelEdge = QColor(140, 150, 140),
        .cell = 12,
        .diagramTop = 56,
        .characterSize = 22,
        .heading = FromUtf8(content.heading),
        .headingColour = AccentGreen,
        .aboveCaption = FromUtf8(content.above.modes),
        .belowCaption = FromUtf8(content.below.modes),
        .chords = {},
        .footnotes = {},
        .footnoteColour = AccentGreen,
    };
    for (std::size_t i = 0; i < content.below.chords.size(); ++i) {
        const charts::ChartEntry& symbol = content.above.chords[i];
        const charts::ChartEntry& other = content.below.chords[i];
        chart.chords.push_back({other.code, Shown(other), ColourOf(other), Shown(symbol), ColourOf(symbol)});
        chart.footnotes.push_back(FromUtf8(symbol.note + other.note));
    }
    return DrawTwoModeChart(chart);
}

}  // namespace drev::assets
