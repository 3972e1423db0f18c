/*
 * Draws a group of chords as one small six-key diagram: the shared base keys are marked, and each
 * further key carries the text of the chord it makes together with the base. DrawChordGroup paints
 * in layers, first the empty cells, then the base over them, then the cell texts. The texts come
 * through a callback from chord code to string, which ShownCells can supply from a chart's group.
 */
#include "tools/make-assets/drawing/chord_group.h"

#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <vector>

namespace drev::assets {
namespace {

bool IsLeftHand(int key) { return key <= 3; }

// The keys come out in ascending order, which IsOneRun and the run rectangle in DrawBase rely on.
std::vector<int> KeysOf(int chordCode) {
    std::vector<int> keys;
    for (int key = 1; key <= 6; ++key)
        if (chordCode & KeyBit(key)) keys.push_back(key);
    return keys;
}

// The base keys are one run of neighbouring cells in one column.
bool IsOneRun(const std::vector<int>& keys) {
    // Consecutive numbers are not enough: 2 and 3 form a run, but 3 and 4 belong to different
    // hands and so to different columns.
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i] != keys[i - 1] + 1 || IsLeftHand(keys[i]) != IsLeftHand(keys[0])) return false;
    return !keys.empty();
}

void DrawCellText(QPainter& painter, const QRectF& cell, const QString& text, const GroupStyle& style) {
    if (text.isEmpty()) return;
    painter.save();
    if (style.circled) {
        const qreal radius = cell.width() / 2 - 2.5;
        painter.setPen(QPen(style.cellText, 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(cell.center(), radius, radius);
    }
    painter.setPen(style.cellText);
    // Shrink what would not fit, such as the ring of an "Å" in a circle.
    const qreal room = style.circled ? cell.width() * 0.62 : cell.width() * 0.8;
    // Only the height of the ink is measured, not its width. The size goes down in half steps and
    // stops at 6 even if the text is still too tall.
    qreal size = style.cellFontSize;
    while (size > 6 && QFontMetricsF(LabelFont(size, true)).tightBoundingRect(text).height() > room) size -= 0.5;
    painter.setFont(LabelFont(size, true));
    DrawGlyphCentred(painter, cell.center(), text);
    painter.restore();
}

// Neighbouring base keys are shaded as one run, with the base text inside
// when it fits; keys apart get a dot each. Text that is not inside the run
// heads the group.
void DrawBase(QPainter& painter, QPointF topLeft, QPointF grid, const std::vector<int>& baseKeys,
              const QString& baseText, const GroupStyle& style) {
    const QFont font = LabelFont(style.baseFontSize, true);
    // Spans the first to the last base key, so it is the shaded area only when the keys are one
    // run. The list must not be empty, which DrawChordGroup checks before calling.
    const QRectF run = KeyCellRect(grid, style.cell, baseKeys.front())
                           .united(KeyCellRect(grid, style.cell, baseKeys.back()));
    const bool oneRun = IsOneRun(baseKeys);
    if (oneRun) {
        painter.setPen(QPen(style.outline, 1));
        painter.setBrush(style.baseFill);
        painter.drawRect(run);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.headingText);
        for (int key : baseKeys)
            painter.drawEllipse(KeyCellRect(grid, style.cell, key).center(), style.cell / 5, style.cell / 5);
    }
    painter.setFont(font);
    // Leaves a pixel free on either side, so that the text does not touch the outline.
    if (oneRun && QFontMetricsF(font).horizontalAdvance(baseText) <= run.width() - 2) {
        painter.setPen(style.baseText);
        DrawGlyphCentred(painter, run.center(), baseText);
    } else {
        painter.setPen(style.headingText);
        const QRectF heading(topLeft, QSizeF(2 * style.cell + 1, style.headingHeight));
        DrawGlyphCentred(painter, heading.center(), baseText);
    }
}

}  // namespace

// The returned function holds a reference to the group, so the group must outlive it. A chord that
// is not in the group gives an empty string, and DrawCellText then leaves the cell blank.
CellText ShownCells(const charts::ChordGroup& group) {
    return [&group](int chordCode) {
        for (const charts::ChartEntry& cell : group.cells)
            if (cell.code == chordCode) return Shown(cell);
        return QString();
    };
}

QSizeF GroupSize(const GroupStyle& style) {
    // Two columns and three rows of cells below the heading; the extra pixel makes room for the
    // closing outline. With cells of 20 and a heading of 14 the group is 41 by 75.
    return {2 * style.cell + 1, style.headingHeight + 3 * style.cell + 1};
}

void DrawChordGroup(QPainter& painter, QPointF topLeft, int baseCode, const QString& baseText,
                    const CellText& cellText, const GroupStyle& style) {
    painter.save();
    // The half pixel puts the centre of the one-pixel outlines on pixel centres, so that
    // anti-aliasing does not smear them over two pixels.
    const QPointF grid = topLeft + QPointF(0.5, style.headingHeight + 0.5);
    const std::vector<int> baseKeys = KeysOf(baseCode);

    painter.setPen(QPen(style.outline, 1));
    painter.setBrush(style.cellFill);
    for (int key = 1; key <= 6; ++key) painter.drawRect(KeyCellRect(grid, style.cell, key));

    if (!baseKeys.empty()) DrawBase(painter, topLeft, grid, baseKeys, baseText, style);

    // The lookup uses the code of the whole chord: base keys and this key together, not the key
    // alone.
    for (int key : charts::GroupCellKeys(baseCode))
        DrawCellText(painter, KeyCellRect(grid, style.cell, key), cellText(baseCode | KeyBit(key)), style);
    painter.restore();
}

}  // namespace drev::assets
