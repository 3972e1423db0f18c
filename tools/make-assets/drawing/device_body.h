// The handheld device as both of its pictures show it: a wide body with
// curved ends and a small tab at the top centre, in brushed silver.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace drev::assets {

// The grey around the device, also the main window's background.
inline const QColor DeviceSurround(192, 192, 192);

struct DeviceShape {
    QRectF body;  // the body without the tab
    QRectF tab;   // the tab at the top centre
};

QPainterPath DeviceOutline(const DeviceShape& shape);

// Paints the silver body, its brushed streaks, its edge and its shadow.
void DrawDeviceBody(QPainter& painter, const DeviceShape& shape);

// A dark key: a rounded rectangle, or a circle when round.
void DrawDarkKey(QPainter& painter, const QRectF& key, bool round = false);

}  // namespace drev::assets
