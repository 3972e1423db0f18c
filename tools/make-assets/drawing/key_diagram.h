// The key diagram every chart uses: two columns of three cells, keys A, B, C
// down the left column and D, E, F down the right; a marked cell is a
// pressed key.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace drev::assets {

struct DiagramStyle {
    qreal cell = 12;                   // side of one key cell, in pixels
    QColor pressed = Qt::black;        // fill of a pressed key
    QColor released = Qt::white;       // fill of a key left up
    QColor outline = Qt::black;
    qreal outlineWidth = 1;
    qreal cornerRadius = 0;            // of each cell
};

// The cell of key 1 (A) to 6 (F) in a diagram whose top-left corner is given.
QRectF KeyCellRect(QPointF topLeft, qreal cell, int key);

QSizeF DiagramSize(const DiagramStyle& style);

// Draws the diagram of a chord code (0..63) with its top-left corner given.
void DrawKeyDiagram(QPainter& painter, QPointF topLeft, int chordCode, const DiagramStyle& style);

// The same, centred horizontally on x with its top at y.
void DrawKeyDiagramCentred(QPainter& painter, qreal centreX, qreal top, int chordCode,
                           const DiagramStyle& style);


// A diagram with a caption below it and, optionally, one above it.
struct CaptionedChord {
    int code;
    QString below;
    QColor belowColour = Qt::black;
    QString above = {};
    QColor aboveColour = Qt::black;
    qreal belowSize = 0;  // pixel size of the lower caption; 0 keeps the row's
};

struct CaptionStyle {
    QFont belowFont;
    QFont aboveFont;
    qreal gap = 4;  // between a caption and its diagram
};

// Diagrams side by side between left and right, their tops at diagramTop;
// each takes the width of its diagram or its widest caption, and the room
// left over is shared out evenly between them.
void DrawDiagramRow(QPainter& painter, qreal left, qreal right, qreal diagramTop,
                    const std::vector<CaptionedChord>& chords, const DiagramStyle& style,
                    const CaptionStyle& captions);

}  // namespace drev::assets
