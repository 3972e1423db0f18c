/*
 * Builds the device outline as a single path and paints it in layers, and paints dark keys as
 * separate pieces. DrawDeviceBody takes its path from DeviceOutline and uses it for the shadow,
 * the silver fill, the clip around the brushing and the rim, in that order, because later layers
 * cover earlier ones. Both painting functions save the painter on entry and restore it at the end,
 * so the caller's pen, brush and clip survive.
 */
#include "tools/make-assets/drawing/device_body.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdint>

namespace drev::assets {
namespace {

// A fixed pseudo-random sequence, so the brushing is the same every run.
class Streaks {
public:
    // Gives 0 to range - 1, so range must be at least 1. The unsigned state wraps on overflow, and
    // the upper half is used because the low bits of such a generator repeat quickly.
    int Next(int range) {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % std::uint32_t(range));
    }

private:
    std::uint32_t state_ = 20261220u;
};

}  // namespace

QPainterPath DeviceOutline(const DeviceShape& shape) {
    QPainterPath body;
    // Ends curved over almost the full height, sides nearly straight.
    const qreal endRadiusX = shape.body.height() * 0.42;
    // Both radii come from the height, so the ends keep their shape whatever the width. A body 100
    // high gets 42 and 48, leaving 4 straight.
    const qreal endRadiusY = shape.body.height() * 0.48;
    body.addRoundedRect(shape.body, endRadiusX, endRadiusY);
    if (shape.tab.isEmpty()) return body;
    QPainterPath tab;
    tab.addRoundedRect(shape.tab, shape.tab.height() / 2, shape.tab.height() / 2);
    // Merging the two removes the edges inside the overlap, which the rim's stroke would otherwise
    // draw across the body.
    return body.united(tab).simplified();
}

void DrawDeviceBody(QPainter& painter, const DeviceShape& shape) {
    painter.save();
    const QPainterPath outline = DeviceOutline(shape);
    const QRectF bounds = outline.boundingRect();

    // A soft shadow below and to the right.
    painter.setPen(Qt::NoPen);
    // Four faint copies, the farthest first at 3.2 right and 4 down. Their alphas build up where
    // they overlap, so the shadow fades outwards.
    for (int step = 4; step >= 1; --step) {
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawPath(outline.translated(step * 0.8, step));
    }

    QLinearGradient silver(bounds.topLeft(), bounds.bottomLeft());
    silver.setColorAt(0.00, QColor(246, 247, 249));
    silver.setColorAt(0.18, QColor(226, 228, 232));
    silver.setColorAt(0.55, QColor(205, 207, 212));
    silver.setColorAt(0.85, QColor(186, 188, 193));
    silver.setColorAt(1.00, QColor(164, 166, 171));
    painter.setBrush(silver);
    painter.drawPath(outline);

    // Brushing: fine horizontal lines, a little lighter or darker.
    painter.setClipPath(outline);
    Streaks streaks;
    for (int y = int(bounds.top()); y <= int(bounds.bottom()); ++y) {
        // Each line takes four numbers in a fixed order, so adding or moving a call changes the
        // streaks after it. One shade in three is dark.
        const int shade = streaks.Next(3);
        const int alpha = 6 + streaks.Next(14);
        painter.setPen(QPen(shade == 0 ? QColor(0, 0, 0, alpha) : QColor(255, 255, 255, alpha), 1));
        // Each end is cut by less than a third. With a width of 300 the start moves in by 0 to 99,
        // as does the end, so at least 102 remain.
        const qreal start = bounds.left() + streaks.Next(int(bounds.width() / 3));
        const qreal end = bounds.right() - streaks.Next(int(bounds.width() / 3));
        painter.drawLine(QPointF(start, y + 0.5), QPointF(end, y + 0.5));
    }
    // The rim's stroke is centred on the outline, and the clip would cut off its outer half.
    painter.setClipping(false);

    // A bright rim on top, a darker one below.
    QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
    rim.setColorAt(0.0, QColor(255, 255, 255));
    rim.setColorAt(0.5, QColor(150, 152, 158));
    rim.setColorAt(1.0, QColor(96, 98, 104));
    painter.setPen(QPen(QBrush(rim), 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void DrawDarkKey(QPainter& painter, const QRectF& key, bool round) {
    painter.save();
    QLinearGradient face(key.topLeft(), key.bottomLeft());
    face.setColorAt(0.0, QColor(86, 88, 98));
    face.setColorAt(0.45, QColor(48, 50, 58));
    face.setColorAt(1.0, QColor(26, 27, 32));
    painter.setPen(QPen(QColor(18, 18, 22), 1.2));
    painter.setBrush(face);
    const qreal radius = round ? key.width() / 2 : key.height() * 0.3;
    if (round)
        painter.drawEllipse(key);
    else
        painter.drawRoundedRect(key, radius, radius);
    // A faint gleam on the upper half.
    const QRectF gleam = key.adjusted(key.width() * 0.18, 2, -key.width() * 0.18, -key.height() * 0.55);
    // On a key 40 wide and 20 high the gleam is 25.6 by 7, starting 2 below the top edge.
    QLinearGradient shine(gleam.topLeft(), gleam.bottomLeft());
    shine.setColorAt(0.0, QColor(255, 255, 255, 70));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    if (round)
        painter.drawEllipse(gleam);
    else
        painter.drawRoundedRect(gleam, gleam.height() / 2, gleam.height() / 2);
    painter.restore();
}

}  // namespace drev::assets
