/*
 * Composes one chart image from a TwoModeChart, going from the panel and heading to the mode
 * captions, the dotted lines, the diagrams and any footnotes. The captions and lines take their
 * positions from diagramTop and the height given by DiagramSize, so they follow a change of cell
 * size. DrawDiagramRow gets the same style, which keeps its diagrams between the two lines.
 */
#include "tools/make-assets/drawing/two_mode_chart.h"

#include "tools/make-assets/drawing/canvas.h"

#include <QPainter>

namespace drev::assets {

QImage DrawTwoModeChart(const TwoModeChart& chart) {
    QImage canvas = NewCanvas(chart.size.width(), chart.size.height(), chart.background);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);
    const qreal width = chart.size.width(), height = chart.size.height();

    painter.setPen(QPen(chart.panelEdge, 1));
    painter.setBrush(chart.panel);
    // The half pixels put the one-pixel edge on whole pixels, and taking 7 off each side length
    // makes the margins equal.
    painter.drawRoundedRect(QRectF(3.5, 3.5, width - 7, height - 7), 6, 6);

    painter.setPen(chart.headingColour);
    painter.setFont(LabelFont(14, true));
    DrawInBox(painter, QRectF(0, 8, width, 20), Qt::AlignCenter, chart.heading);

    // Room for the footnotes, when there are any, below the lower row.
    const bool footnotes = !chart.footnotes.empty();
    DiagramStyle style;
    style.cell = chart.cell;
    const qreal diagramTop = chart.diagramTop;
    const qreal diagramHeight = DiagramSize(style).height();
    const QFont characters = LabelFont(chart.characterSize, true);
    // Clear of the dotted lines, underscores included.
    const CaptionStyle captions{characters, characters, chart.characterSize / 3};

    const qreal captionWidth = 84;
    painter.setPen(Qt::black);
    painter.setFont(LabelFont(10));
    // Each mode caption level with its row of characters.
    const qreal rowHeight = chart.characterSize + 8;
    // The box ends where the diagrams begin. Characters of 18 pixels make it 26 high.
    DrawInBox(painter, QRectF(12, diagramTop - rowHeight, captionWidth, rowHeight),
              Qt::AlignLeft | Qt::AlignVCenter, chart.aboveCaption);
    DrawInBox(painter, QRectF(12, diagramTop + diagramHeight, captionWidth, rowHeight + 4),
              Qt::AlignLeft | Qt::AlignVCenter, chart.belowCaption);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1, Qt::DotLine));
    painter.drawLine(QPointF(12, diagramTop - 2.5), QPointF(width - 12, diagramTop - 2.5));
    painter.drawLine(QPointF(12, diagramTop + diagramHeight + 2.5),
                     QPointF(width - 12, diagramTop + diagramHeight + 2.5));

    // The row starts at 96, where the caption boxes end, so the two cannot share room.
    const qreal left = 12 + captionWidth, right = width - 10;
    DrawDiagramRow(painter, left, right, diagramTop, chart.chords, style, captions);

    if (footnotes) {
        // Reached only with footnotes, so the division is never by zero. Four notes between 96 and
        // 496 get slots of 100, centred at 146, 246, 346 and 446.
        const qreal slot = (right - left) / qreal(chart.footnotes.size());
        painter.setPen(chart.footnoteColour);
        painter.setFont(LabelFont(10));
        for (std::size_t i = 0; i < chart.footnotes.size(); ++i)
            DrawCentred(painter, QPointF(left + slot * (qreal(i) + 0.5), height - 13), chart.footnotes[i]);
    }
    // The painter must let go of the image before it is passed on.
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
