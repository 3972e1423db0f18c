// The program icon, 32 x 32 in 16 colours: a yellow rectangle with a black
// outline and three small black keys along each side, white below it.
#include "tools/make-assets/pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

// The classic 16-colour palette.
const QList<QRgb> Palette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

}  // namespace

QImage DrawIcon() {
    // Drawn without anti-aliasing in palette colours only, so that the
    // conversion to 16 colours is exact.
    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(1, 2, 30, 19);  // the outline
    painter.setBrush(QColor(255, 255, 0));
    painter.drawRect(2, 3, 28, 17);
    painter.setBrush(Qt::black);
    for (int key = 0; key < 3; ++key) {
        const int top = 5 + key * 5;
        painter.drawRect(4, top, 5, 3);   // A, B, C
        painter.drawRect(23, top, 5, 3);  // D, E, F
    }
    painter.end();
    return canvas.convertToFormat(QImage::Format_Indexed8, Palette, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace drev::assets
