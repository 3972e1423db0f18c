// The accent-mark chart: the chords of two keys in each hand, with the
// character of the Symbols mode above each diagram, the one of the other
// modes below it, and the name of the accent mark among them.
#include "chord_tables.h"
#include "layout_labels.h"
#include "pictures.h"
#include "two_mode_chart.h"

#include <utility>

namespace drev::assets {
namespace {

const QColor AccentGreen(0, 120, 0);

// The accent marks the layout types, by name.
const std::pair<const char*, const char*> AccentNames[] = {
    {"`", "grave"},
    {"\u00B4", "acute"},
    {"\u00A8", "diaeresis"},
    {"~", "tilde"},
    {"^", "circumflex"},
};

QString AccentName(const QString& character) {
    for (const auto& [mark, name] : AccentNames)
        if (character == QString::fromUtf8(mark)) return name;
    return {};
}

QColor ColourOf(const QString& character) { return AccentName(character).isEmpty() ? Qt::black : AccentGreen; }

}  // namespace

QImage DrawAccents() {
    TwoModeChart chart{
        .size = {384, 141},
        .background = QColor(200, 200, 200),
        .panel = QColor(248, 248, 244),
        .panelEdge = QColor(140, 150, 140),
        .cell = 12,
        .diagramTop = 56,
        .characterSize = 22,
        .heading = "Intonation marks above letters",
        .headingColour = AccentGreen,
        .aboveCaption = "Symbols",
        .belowCaption = "abc, ABC\nand 123",
        .chords = {},
        .footnotes = {},
        .footnoteColour = AccentGreen,
    };
    // Rows 37 to 41: two keys of each hand.
    for (int row = 37; row <= 41; ++row) {
        const int code = ChordOfLayoutRow(row);
        const QString symbol = DisplayCellOfChord(code, SymbolsColumn);
        const QString other = DisplayCellOfChord(code, LettersColumn);
        chart.chords.push_back({code, other, ColourOf(other), symbol, ColourOf(symbol)});
        chart.footnotes.push_back(AccentName(symbol) + AccentName(other));
    }
    return DrawTwoModeChart(chart);
}

}  // namespace drev::assets
