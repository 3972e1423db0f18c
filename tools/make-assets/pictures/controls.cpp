// The control-chord chart: the five mode chords and the chords of Esc,
// Enter, Tab, Insert and Del, with dark red marks, and a small grey key
// symbol above the ones that stand for a key of the PC keyboard.
#include "tools/make-assets/drawing/canvas.h"
#include "engine/chord_tables.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

const QColor DarkRed(139, 0, 0);

void DrawKeySymbol(QPainter& painter, QPointF centre, const QString& symbol) {
    const QRectF key(centre.x() - 17, centre.y() - 9, 34, 18);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.setBrush(QColor(232, 232, 232));
    painter.drawRoundedRect(key.translated(0.5, 0.5), 3, 3);
    painter.setPen(QColor(110, 110, 110));
    painter.setFont(LabelFont(symbol.size() > 1 ? 10 : 13, true));
    DrawGlyphCentred(painter, key.center() + QPointF(0.5, 0.5), symbol);
}

}  // namespace

QImage DrawControls() {
    QImage canvas = NewCanvas(402, 245, Qt::white);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);

    DiagramStyle style;
    style.cell = 17;
    style.pressed = DarkRed;
    style.outline = QColor(60, 60, 60);
    const CaptionStyle captions{LabelFont(12, true), LabelFont(12, true), 6};

    const std::vector<charts::ControlChord> chords = charts::Controls();
    constexpr int perRow = 5;
    constexpr qreal slot = 402.0 / perRow;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const qreal centreX = slot * (qreal(i % perRow) + 0.5);
        const qreal top = 14 + qreal(i / perRow) * 120;
        if (!chords[i].keySymbol.empty())
            DrawKeySymbol(painter, QPointF(centreX, top + 10), FromUtf8(chords[i].keySymbol));
        DrawDiagramRow(painter, centreX - slot / 2, centreX + slot / 2, top + 26,
                       {{chords[i].chord.code, Shown(chords[i].chord), Qt::black}}, style, captions);
    }
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
