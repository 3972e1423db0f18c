#include "tools/make-assets/drawing/canvas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <stdexcept>

namespace drev::assets {
namespace {

// Font merging is off (so no other font sneaks in), hence a character the
// font lacks would silently vanish: refuse it instead.
void RequireGlyphs(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    for (char32_t c : text.toUcs4())
        if (c != U' ' && c != U'\n' && !metrics.inFontUcs4(c))
            throw std::runtime_error("the font " + font.family().toStdString() + " has no glyph for \"" +
                                     QString::fromUcs4(&c, 1).toStdString() + "\"");
}

}  // namespace

QImage NewCanvas(int width, int height, QColor background) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(background);
    return canvas;
}

QImage Finished(const QImage& canvas) {
    return canvas.convertToFormat(QImage::Format_RGB888);
}

void PrepareForDrawing(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont LabelFont(qreal pixelSize, bool bold) {
    QFont font(LabelFamily);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    // Grey-scale anti-aliasing without hinting: the same shapes whatever
    // the machine's font settings say.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias |
                                               QFont::NoFontMerging));
    return font;
}

void DrawCentred(QPainter& painter, QPointF centre, const QString& text) {
    RequireGlyphs(painter.font(), text);
    const QFontMetricsF metrics(painter.font());
    // Centred on the capital height, so that the words of one row share a
    // baseline whatever their descenders.
    const QPointF baseline(centre.x() - metrics.horizontalAdvance(text) / 2.0,
                           centre.y() + metrics.capHeight() / 2.0);
    painter.drawText(baseline, text);
}

void DrawGlyphCentred(QPainter& painter, QPointF centre, const QString& text) {
    RequireGlyphs(painter.font(), text);
    const QFontMetricsF metrics(painter.font());
    const QRectF ink = metrics.tightBoundingRect(text);
    // Centre the ink, so that "." and "Ü" both sit in the middle of a cell.
    const QPointF baseline(centre.x() - (ink.left() + ink.right()) / 2.0,
                           centre.y() - (ink.top() + ink.bottom()) / 2.0);
    painter.drawText(baseline, text);
}

void DrawInBox(QPainter& painter, const QRectF& box, int alignment, const QString& text) {
    RequireGlyphs(painter.font(), text);
    painter.drawText(box, alignment, text);
}

}  // namespace drev::assets
