// The chart of the Symbols and 123 modes: the digits and symbols of the
// numbers column in chord groups, the five chords of two keys in each hand
// with what they type in each mode, and a note of the four base chords.
#include "canvas.h"
#include "chord_group.h"
#include "chord_tables.h"
#include "key_diagram.h"
#include "layout_labels.h"
#include "pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

const QColor Background(200, 200, 200);
const QColor HeadingRed(200, 0, 0);
const QColor NumbersBlue(0, 40, 150);

// Base characters of the groups after the single keys, in the numbers
// column: "0" is typed by the base of 7, 8 and 9.
const char* const Bases[] = {"0", "#", "{+}", "*", "{(}", "{)}"};

// Rows 37 to 41: two keys of each hand.
constexpr int FirstTwoByTwoRow = 37;
constexpr int LastTwoByTwoRow = 41;

void DrawGroups(QPainter& painter) {
    GroupStyle style;
    style.cell = 22;
    style.headingHeight = 22;
    style.cellFontSize = 14;
    style.baseFontSize = 19;
    const auto cellText = [](int code) { return DisplayCellOfChord(code, NumbersColumn); };
    qreal x = 10;
    DrawChordGroup(painter, QPointF(x, 20), 0, {}, cellText, style);
    for (const char* base : Bases) {
        x += 72;
        DrawChordGroup(painter, QPointF(x, 20), ChordTyping(base, NumbersColumn), DisplayText(base),
                       cellText, style);
    }
}

// What the chords of rows 37 to 41 type in Symbols mode (upper character)
// and in 123 mode (lower character, blue), each beside its diagram.
void DrawTwoByTwoChords(QPainter& painter) {
    constexpr qreal top = 126, upperY = 135, lowerY = 154;
    painter.setFont(LabelFont(10));
    painter.setPen(Qt::black);
    DrawInBox(painter, QRectF(8, upperY - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, "Symbols");
    painter.setPen(NumbersBlue);
    DrawInBox(painter, QRectF(8, lowerY - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, "123");

    DiagramStyle style;
    style.cell = 12;
    painter.setFont(LabelFont(15, true));
    qreal x = 68;
    for (int row = FirstTwoByTwoRow; row <= LastTwoByTwoRow; ++row) {
        const int code = ChordOfLayoutRow(row);
        DrawKeyDiagram(painter, QPointF(x, top), code, style);
        const qreal textX = x + DiagramSize(style).width() + 10;
        painter.setPen(Qt::black);
        DrawCentred(painter, QPointF(textX, upperY), DisplayCellOfChord(code, SymbolsColumn));
        painter.setPen(NumbersBlue);
        DrawCentred(painter, QPointF(textX, lowerY), DisplayCellOfChord(code, NumbersColumn));
        x += 52;
    }
}

// "+ = A+B" for each of the four bases that are hardest to remember.
void DrawBaseNote(QPainter& painter) {
    const char* const noted[] = {"{+}", "0", "*", "#"};
    QString note = "Base chords:";
    for (const char* base : noted)
        note += "\n" + DisplayText(base) + "  =  " + ChordName(ChordTyping(base, NumbersColumn));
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
    painter.drawText(QPointF(10, 15), "123 and Symbols:");

    DrawGroups(painter);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.drawLine(QPointF(8, 113.5), QPointF(508, 113.5));
    DrawTwoByTwoChords(painter);
    DrawBaseNote(painter);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
