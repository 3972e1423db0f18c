// The back of the device: a plain silver panel carrying the six keys of the
// chord keyboard, A B C in a column near the left end and D E F near the
// right, and the tab at the top centre. No text.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/device_body.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>

namespace drev::assets {

QImage DrawBackPanel() {
    QImage canvas = NewCanvas(686, 265, DeviceSurround);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);
    const DeviceShape back{QRectF(6, 17, 674, 241), QRectF(303, 4, 80, 30)};
    DrawDeviceBody(painter, back);

    // A faint seam where the panel meets the body.
    painter.setPen(QPen(QColor(150, 152, 158, 150), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(DeviceOutline({back.body.adjusted(10, 10, -10, -10), QRectF()}));

    const QSizeF keySize(62, 40);
    const qreal columnX[2] = {80, 674 - 80 - keySize.width()};
    for (qreal x : columnX)
        for (int row = 0; row < 3; ++row)
            DrawDarkKey(painter, QRectF(QPointF(x, 56 + row * 60), keySize));
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
