// A chord group of the charts: a base chord whose cells are shaded (or, when
// its keys are not neighbours, dotted and headed by its text), and in every
// other cell what the base chord plus that one key types.
#pragma once

#include "charts/chart_content.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace drev::assets {

struct GroupStyle {
    qreal cell = 22;
    qreal headingHeight = 22;            // room above the grid for a heading
    QColor cellFill = Qt::white;
    QColor outline = QColor(90, 90, 90);
    QColor baseFill = QColor(0, 100, 0);       // shaded base cells
    QColor baseText = QColor(255, 224, 0);     // base text on the shading
    QColor headingText = QColor(0, 140, 0);    // base text as a heading, and the dots
    QColor cellText = Qt::black;
    qreal cellFontSize = 12;
    qreal baseFontSize = 20;
    bool circled = false;                // cell texts in small circles
};

QSizeF GroupSize(const GroupStyle& style);

// Text for the chord of one cell; empty leaves the cell blank.
using CellText = std::function<QString(int chordCode)>;

// The text a chart's group shows in each of its cells.
CellText ShownCells(const charts::ChordGroup& group);

// baseCode 0 draws the six single keys. Otherwise each key of the base is
// shaded or dotted; each key of charts::GroupCellKeys (those of the other
// hand's column) gets cellText(baseCode | key).
void DrawChordGroup(QPainter& painter, QPointF topLeft, int baseCode, const QString& baseText,
                    const CellText& cellText, const GroupStyle& style);

}  // namespace drev::assets
