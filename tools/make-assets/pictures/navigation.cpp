// The navigation chart: the arrow and page chords, the Backspace group
// (A+B+C plus one right-hand key) and the Space group (D+E+F plus one
// left-hand key), and a legend for the marks of the groups.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/chord_group.h"
#include "engine/chord_tables.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>

#include <string_view>

namespace drev::assets {
namespace {

const QColor PanelBlue(214, 232, 250);
const QColor NavyText(0, 30, 90);

void DrawPageAndArrowChords(QPainter& painter, const charts::ChordRow& arrowsAndPages) {
    std::vector<CaptionedChord> chords;
    for (const charts::ChartEntry& entry : arrowsAndPages.chords) chords.push_back({entry.code, Shown(entry), NavyText});
    DiagramStyle style;
    style.cell = 15;
    style.pressed = NavyText;
    const CaptionStyle captions{LabelFont(12, true), LabelFont(12, true), 6};
    // The row spans x = 6 to 390, just inside the panel edges at 3.5 and 392.5, and starts at y =
    // 14, above the dividing line at 102.5.
    DrawDiagramRow(painter, 6, 390, 14, chords, style, captions);
}

// Each cell shows its short mark if it has one, else what it types.
void DrawGroups(QPainter& painter, const std::vector<charts::ChordGroup>& groups) {
    GroupStyle style;
    style.cell = 24;
    style.headingHeight = 20;
    style.baseFill = NavyText;
    style.headingText = NavyText;
    style.cellText = NavyText;
    style.cellFontSize = 15;
    style.baseFontSize = 12;
    // Groups start 120 apart, at x = 40 and then 160. A third would start at 280, inside the
    // legend box, whose left edge is 268.5.
    qreal x = 40;
    for (const charts::ChordGroup& group : groups) {
        DrawChordGroup(painter, QPointF(x, 110), group.base.code, Shown(group.base), ShownCells(group), style);
        x += 120;
    }
}

void DrawLegend(QPainter& painter, const std::vector<charts::NavigationMark>& legend) {
    const QRectF box(268.5, 126.5, 112, 82);
    painter.setPen(QPen(QColor(120, 140, 170), 1));
    painter.setBrush(QColor(236, 244, 252));
    painter.drawRoundedRect(box, 4, 4);
    // Row centres run 140.5, 158.5, 176.5, 194.5. The box ends at 208.5, so four marks fit and a
    // fifth, at 212.5, would fall below it.
    qreal y = box.top() + 14;
    for (const charts::NavigationMark& mark : legend) {
        painter.setPen(NavyText);
        // Mark and meaning use different fonts, so each pass has to set both again.
        painter.setFont(LabelFont(14, true));
        DrawGlyphCentred(painter, QPointF(box.left() + 16, y), FromUtf8(mark.mark));
        painter.setFont(LabelFont(11));
        // The text box is 18 high and centred on y, which keeps the meaning level with its mark;
        // it ends at x = 378.5, two short of the box edge.
        DrawInBox(painter, QRectF(box.left() + 30, y - 9, 80, 18), Qt::AlignLeft | Qt::AlignVCenter,
                  FromUtf8(mark.meaning));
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
    // Painted first, because everything after it goes on top of this fill.
    painter.drawRoundedRect(QRectF(3.5, 3.5, 389, 221), 6, 6);

    const charts::NavigationChart chart = charts::Navigation();
    DrawPageAndArrowChords(painter, chart.arrowsAndPages);
    painter.setPen(QPen(QColor(150, 170, 200), 1));
    // With a pen one unit wide, the half coordinate puts the line on a single row of pixels.
    painter.drawLine(QPointF(12, 102.5), QPointF(384, 102.5));
    DrawGroups(painter, chart.groups);
    DrawLegend(painter, chart.legend);
    // Ends painting on the canvas before Finished takes it.
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
