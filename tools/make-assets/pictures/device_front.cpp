// The device seen from the front: silver body, white screen between two
// black bars (the main window lays its typing area exactly over the
// screen), a lens in the top tab and two labelled keys on each side.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/device_body.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>
#include <QRadialGradient>

namespace drev::assets {
namespace {

// The screen: the main window's Text1 covers exactly this rectangle.
const QRect Screen(181, 52, 341, 169);

const DeviceShape Front{QRectF(6, 17, 682, 245), QRectF(307, 4, 80, 30)};

struct SideKey {
    QRectF face;
    bool round;
    const char* label;
    QPointF labelCentre;
};

const SideKey SideKeys[] = {
    {QRectF(72, 80, 58, 32), false, "M", QPointF(54, 96)},
    {QRectF(72, 160, 58, 32), false, "B", QPointF(54, 176)},
    {QRectF(580, 74, 44, 44), true, "O", QPointF(642, 96)},
    {QRectF(572, 160, 58, 32), false, "C", QPointF(642, 176)},
};

void DrawScreen(QPainter& painter) {
    // The two black bars beside the screen, and a thin dark rim above and
    // below it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(12, 12, 14));
    painter.drawRect(QRect(Screen.left() - 15, Screen.top() - 7, 15, Screen.height() + 14));
    painter.drawRect(QRect(Screen.right() + 1, Screen.top() - 7, 15, Screen.height() + 14));
    painter.setBrush(QColor(110, 112, 118));
    painter.drawRect(QRect(Screen.left(), Screen.top() - 2, Screen.width(), 2));
    painter.drawRect(QRect(Screen.left(), Screen.bottom() + 1, Screen.width(), 2));
    painter.setBrush(Qt::white);
    painter.drawRect(Screen);
}

void DrawLens(QPainter& painter) {
    const QPointF centre = Front.tab.center() - QPointF(0, 3);
    QRadialGradient glass(centre - QPointF(2, 2), 8);
    glass.setColorAt(0.0, QColor(120, 140, 170));
    glass.setColorAt(0.5, QColor(30, 40, 60));
    glass.setColorAt(1.0, QColor(5, 5, 10));
    painter.setPen(QPen(QColor(70, 72, 78), 1.5));
    painter.setBrush(glass);
    painter.drawEllipse(centre, 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawEllipse(centre - QPointF(2.5, 2.5), 1.6, 1.6);
}

}  // namespace

QImage DrawDeviceFront() {
    QImage canvas = NewCanvas(694, 269, DeviceSurround);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);
    DrawDeviceBody(painter, Front);
    DrawLens(painter);
    for (const SideKey& key : SideKeys) {
        DrawDarkKey(painter, key.face, key.round);
        painter.setPen(QColor(120, 122, 128));
        painter.setFont(LabelFont(12, true));
        DrawCentred(painter, key.labelCentre, key.label);
    }
    // The screen last and without anti-aliasing, so that its edges are
    // whole pixels under the typing area.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawScreen(painter);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
