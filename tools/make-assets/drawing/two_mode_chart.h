// The layout of the punctuation and accent-mark charts: a panel with a
// heading, a row of diagrams, and above each one what its chord types in
// one mode and below it what it types in the others.
#pragma once

#include "tools/make-assets/drawing/key_diagram.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace drev::assets {

struct TwoModeChart {
    QSize size;
    QColor background;
    QColor panel;
    QColor panelEdge;
    qreal cell;            // of the diagrams
    qreal diagramTop;
    qreal characterSize;   // pixel size of the characters above and below
    QString heading;
    QColor headingColour;
    QString aboveCaption;  // names the modes of the upper characters
    QString belowCaption;  // and of the lower ones
    std::vector<CaptionedChord> chords;
    std::vector<QString> footnotes;  // small text under each diagram, or empty
    QColor footnoteColour;
};

QImage DrawTwoModeChart(const TwoModeChart& chart);

}  // namespace drev::assets
