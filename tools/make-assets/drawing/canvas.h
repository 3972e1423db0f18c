// Shared drawing helpers for the pictures: a fresh canvas, the one font
// family every label uses, and text placed by its centre or its box.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace drev::assets {

// The family every label is drawn in. It ships with Debian
// (fonts-dejavu-core), so the pictures come out the same on every machine.
inline constexpr const char* LabelFamily = "DejaVu Sans";

// A canvas of the given size filled with one colour; paint on it with
// anti-aliasing, then hand it to Finished().
QImage NewCanvas(int width, int height, QColor background);

// The picture as it is saved: 24-bit RGB, no alpha.
QImage Finished(const QImage& canvas);

// A QPainter set up for clean anti-aliased drawing.
void PrepareForDrawing(QPainter& painter);

QFont LabelFont(qreal pixelSize, bool bold = false);

// One line of text centred on a point (by its width and capital height).
void DrawCentred(QPainter& painter, QPointF centre, const QString& text);

// A character or two centred by their ink, for the cells of a diagram.
void DrawGlyphCentred(QPainter& painter, QPointF centre, const QString& text);

// Text aligned inside a box (Qt::Alignment flags).
void DrawInBox(QPainter& painter, const QRectF& box, int alignment, const QString& text);

}  // namespace drev::assets
