/*
 * Draws chords as grids of two by three cells, singly or as a captioned row. KeyCellRect and
 * DiagramSize hold the geometry that the drawing functions share. DrawDiagramRow measures its
 * entries first, then passes the centre of each to DrawKeyDiagramCentred, which shifts left by
 * half a diagram and calls DrawKeyDiagram. There KeyBit tests the chord code key by key to choose
 * the fill.
 */
#include "tools/make-assets/drawing/key_diagram.h"

#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/layout_labels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace drev::assets {

// Expects keys 1 to 6. Key 5 gives column 1 and row (5 - 1) % 3 = 1, so its cell starts one cell
// right and one down.
QRectF KeyCellRect(QPointF topLeft, qreal cell, int key) {
    const int column = key <= 3 ? 0 : 1;  // A B C left, D E F right
    const int row = (key - 1) % 3;        // top to bottom
    return {topLeft.x() + column * cell, topLeft.y() + row * cell, cell, cell};
}

// The outline straddles the cell edges, so half its width sticks out on each side. Cells of 12
// with an outline of 1 give 25 by 37.
QSizeF DiagramSize(const DiagramStyle& style) {
    // Neighbouring cells share their outline.
    return {2 * style.cell + style.outlineWidth, 3 * style.cell + style.outlineWidth};
}

void DrawKeyDiagram(QPainter& painter, QPointF topLeft, int chordCode, const DiagramStyle& style) {
    painter.save();
    // Half a pixel in, so that a one-pixel outline lies on whole pixels.
    const QPointF origin = topLeft + QPointF(style.outlineWidth / 2, style.outlineWidth / 2);
    painter.setPen(QPen(style.outline, style.outlineWidth));
    for (int key = 1; key <= 6; ++key) {
        const bool pressed = chordCode & KeyBit(key);
        painter.setBrush(pressed ? style.pressed : style.released);
        const QRectF cell = KeyCellRect(origin, style.cell, key);
        if (style.cornerRadius > 0)
            painter.drawRoundedRect(cell, style.cornerRadius, style.cornerRadius);
        else
            painter.drawRect(cell);
    }
    painter.restore();
}

void DrawKeyDiagramCentred(QPainter& painter, qreal centreX, qreal top, int chordCode,
                           const DiagramStyle& style) {
    DrawKeyDiagram(painter, QPointF(centreX - DiagramSize(style).width() / 2, top), chordCode, style);
}


void DrawDiagramRow(QPainter& painter, qreal left, qreal right, qreal diagramTop,
                    const std::vector<CaptionedChord>& chords, const DiagramStyle& style,
                    const CaptionStyle& captions) {
    const QSizeF diagram = DiagramSize(style);
    const QFontMetricsF belowMetrics(captions.belowFont);
    const QFontMetricsF aboveMetrics(captions.aboveFont);
    std::vector<qreal> widths;
    qreal used = 0;
    for (const CaptionedChord& chord : chords) {
        widths.push_back(std::max({diagram.width(), belowMetrics.horizontalAdvance(chord.below),
                                   aboveMetrics.horizontalAdvance(chord.above)}));
        used += widths.back();
    }
    // Half the spare room goes before the first entry and half after the last. Between 0 and 100,
    // widths of 30 and 50 leave 20, so spare is 10, x starts at 5, and the centres fall at 20 and
    // 70. Entries wider than the row make spare negative and overlap.
    const qreal spare = (right - left - used) / qreal(chords.size());
    qreal x = left + spare / 2;
    painter.save();
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const CaptionedChord& chord = chords[i];
        const qreal centreX = x + widths[i] / 2;
        DrawKeyDiagramCentred(painter, centreX, diagramTop, chord.code, style);
        // The text's centre is set half a capital's height beyond the gap, so that the gap is
        // measured from the letters and not from their middle.
        if (!chord.above.isEmpty()) {
            painter.setFont(captions.aboveFont);
            painter.setPen(chord.aboveColour);
            DrawCentred(painter, QPointF(centreX, diagramTop - captions.gap - aboveMetrics.capHeight() / 2),
                        chord.above);
        }
        if (!chord.below.isEmpty()) {
            // A copy for this entry, so its own size does not carry over to the next one. The size
            // is rounded because setPixelSize takes an int.
            QFont font = captions.belowFont;
            if (chord.belowSize > 0) font.setPixelSize(qRound(chord.belowSize));
            painter.setFont(font);
            painter.setPen(chord.belowColour);
            DrawCentred(painter,
                        QPointF(centreX, diagramTop + diagram.height() + captions.gap +
                                             belowMetrics.capHeight() / 2),
                        chord.below);
        }
        x += widths[i] + spare;
    }
    painter.restore();
}

}  // namespace drev::assets
