// The chart of the Symbols and 123 modes: the digits and symbols of the
// numbers column in chord groups, the five chords of two keys in each hand
// with what they type in each mode, and a note of the four base chords.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/chord_group.h"
#include "engine/chord_tables.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

const QColor Background(200, 200, 200);
const QColor HeadingRed(200, 0, 0);
const QColor NumbersBlue(0, 40, 150);

void DrawGroups(QPainter& painter, const charts::GroupRow& groups) {
    GroupStyle style;
    style.cell = 22;
    style.headingHeight = 22;
    style.cellFontSize = 14;
    style.baseFontSize = 19;
    qreal x = 10 - 72;
    for (const charts::ChordGroup& group : groups.groups) {
        x += 72;
        DrawChordGroup(painter, QPointF(x, 20), group.base.code, Shown(group.base), ShownCells(group), style);
    }
}

// What the chords of two keys in each hand type in Symbols mode (upper
// character) and in 123 mode (lower character, blue), each beside its
// diagram.
void DrawTwoByTwoChords(QPainter& painter, const charts::ChordRow& symbols, const charts::ChordRow& numbers) {
    constexpr qreal top = 126, upperY = 135, lowerY = 154;
    painter.setFont(LabelFont(10));
    painter.setPen(Qt::black);
    DrawInBox(painter, QRectF(8, upperY - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, FromUtf8(symbols.modes));
    painter.setPen(NumbersBlue);
    DrawInBox(painter, QRectF(8, lowerY - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, FromUtf8(numbers.modes));

    DiagramStyle style;
    style.cell = 12;
    painter.setFont(LabelFont(15, true));
    qreal x = 68;
    for (std::size_t i = 0; i < symbols.chords.size(); ++i) {
        DrawKeyDiagram(painter, QPointF(x, top), symbols.chords[i].code, style);
        const qreal textX = x + DiagramSize(style).width() + 10;
        painter.setPen(Qt::black);
        DrawCentred(painter, QPointF(textX, upperY), Shown(symbols.chords[i]));
        painter.setPen(NumbersBlue);
        DrawCentred(painter, QPointF(textX, lowerY), Shown(numbers.chords[i]));
        x += 52;
    }
}

// "+ = A+B" for each of the four bases that are hardest to remember.
void DrawBaseNote(QPainter& painter, const charts::ChordRow& baseNote) {
    QString note = "Base chords:";
    for (const charts::ChartEntry& base : baseNote.chords)
        note += "\n" + Shown(base) + "  =  " + ChordName(base.code);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(QColor(228, 228, 228));
    const QRectF box(330.5, 118.5, 176, 52);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::black);
    painter.setFont(LabelFont(10));
    // Two columns of two lines under the title.
    const QStringList lines = note.split('\n');
    DrawInBox(painter, box.adjusted(8, 3, -8, 0), Qt::AlignLeft | Qt::AlignTop, lines[0]);
    for (int i = 1; i < lines.size(); ++i) {
        const qreal column = (i - 1) / 2, line = (i - 1) % 2;
        DrawInBox(painter, QRectF(box.left() + 10 + column * 84, box.top() + 18 + line * 15, 80, 15),
                  Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
}

}  // namespace

QImage DrawSymbols123() {
    QImage canvas = NewCanvas(516, 176, Background);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);

    QFont heading = LabelFont(14, true);
    heading.setItalic(true);
    painter.setFont(heading);
    painter.setPen(HeadingRed);
    const charts::Symbols123Chart chart = charts::Symbols123();
    painter.drawText(QPointF(10, 15), FromUtf8(chart.heading));

    DrawGroups(painter, chart.groups);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.drawLine(QPointF(8, 113.5), QPointF(508, 113.5));
    DrawTwoByTwoChords(painter, chart.symbols, chart.numbers);
    DrawBaseNote(painter, chart.baseNote);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
