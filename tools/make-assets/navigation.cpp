// The navigation chart: the arrow and page chords, the Backspace group
// (A+B+C plus one right-hand key) and the Space group (D+E+F plus one
// left-hand key), and a legend for the marks of the groups.
#include "canvas.h"
#include "chord_group.h"
#include "chord_tables.h"
#include "key_diagram.h"
#include "layout_labels.h"
#include "pictures.h"

#include <QPainter>

#include <string_view>

namespace drev::assets {
namespace {

const QColor PanelBlue(214, 232, 250);
const QColor NavyText(0, 30, 90);

// Short marks for the keys of the groups' cells, and what they mean.
struct Mark {
    std::string_view keyString;
    const char* mark;
    const char* meaning;
};

const Mark Marks[] = {
    {"^{LEFT}", "\u00AB", "word left"},
    {"^{RIGHT}", "\u00BB", "word right"},
    {"{HOME}", "\u21E4", "Home"},
    {"{END}", "\u21E5", "End"},
};

// The mark of a cell: its short mark if it has one, else its display text.
QString MarkOf(std::string_view keyString) {
    for (const Mark& mark : Marks)
        if (mark.keyString == keyString) return QString::fromUtf8(mark.mark);
    return DisplayText(keyString);
}

void DrawPageAndArrowChords(QPainter& painter) {
    std::vector<CaptionedChord> chords;
    for (const char* keyString : {"{UP}", "{DOWN}"})
        chords.push_back({ChordTyping(keyString, LettersColumn), "arrow " + CaptionText(keyString), NavyText});
    for (const char* keyString : {"{PGUP}", "{PGDN}"})
        chords.push_back({ChordTyping(keyString, LettersColumn), CaptionText(keyString), NavyText});
    DiagramStyle style;
    style.cell = 15;
    style.pressed = NavyText;
    const CaptionStyle captions{LabelFont(12, true), LabelFont(12, true), 6};
    DrawDiagramRow(painter, 6, 390, 14, chords, style, captions);
}

void DrawGroups(QPainter& painter) {
    GroupStyle style;
    style.cell = 24;
    style.headingHeight = 20;
    style.baseFill = NavyText;
    style.headingText = NavyText;
    style.cellText = NavyText;
    style.cellFontSize = 15;
    style.baseFontSize = 12;
    const auto cellText = [](int code) { return MarkOf(CellOfChord(code, LettersColumn)); };
    const char* const bases[] = {"{BS}", " "};
    qreal x = 40;
    for (const char* base : bases) {
        DrawChordGroup(painter, QPointF(x, 110), ChordTyping(base, LettersColumn), CaptionText(base),
                       cellText, style);
        x += 120;
    }
}

void DrawLegend(QPainter& painter) {
    const QRectF box(268.5, 126.5, 112, 82);
    painter.setPen(QPen(QColor(120, 140, 170), 1));
    painter.setBrush(QColor(236, 244, 252));
    painter.drawRoundedRect(box, 4, 4);
    qreal y = box.top() + 14;
    for (const Mark& mark : Marks) {
        painter.setPen(NavyText);
        painter.setFont(LabelFont(14, true));
        DrawGlyphCentred(painter, QPointF(box.left() + 16, y), QString::fromUtf8(mark.mark));
        painter.setFont(LabelFont(11));
        DrawInBox(painter, QRectF(box.left() + 30, y - 9, 80, 18), Qt::AlignLeft | Qt::AlignVCenter,
                  mark.meaning);
        y += 18;
    }
}

}  // namespace

QImage DrawNavigation() {
    QImage canvas = NewCanvas(396, 228, QColor(200, 200, 200));
    QPainter painter(&canvas);
    PrepareForDrawing(painter);
    painter.setPen(QPen(QColor(120, 140, 170), 1));
    painter.setBrush(PanelBlue);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 389, 221), 6, 6);

    DrawPageAndArrowChords(painter);
    painter.setPen(QPen(QColor(150, 170, 200), 1));
    painter.drawLine(QPointF(12, 102.5), QPointF(384, 102.5));
    DrawGroups(painter);
    DrawLegend(painter);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
