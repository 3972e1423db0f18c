// The help hub's chart of the main characters: the letter groups under
// "ABC:", the digit groups under "123:", and below them the chords of the
// most used editing keys, as charts::MainCharacters() lists them from the
// layout table.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/chord_group.h"
#include "engine/chord_tables.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

const QColor Background(222, 222, 222);
const QColor HeadingRed(200, 0, 0);

struct GroupRowLayout {
    qreal left;
    qreal step;  // from one group to the next
};

void DrawHeading(QPainter& painter, qreal x, const QString& text) {
    QFont font = LabelFont(14, true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(HeadingRed);
    painter.drawText(QPointF(x, 15), text);
}

// The single-key group, then one group per base character; letters are
// drawn as capitals.
qreal DrawGroups(QPainter& painter, GroupRowLayout row, const charts::GroupRow& groups, const GroupStyle& style) {
    const qreal top = 18;
    qreal x = row.left - row.step;
    for (const charts::ChordGroup& group : groups.groups) {
        x += row.step;
        const CellText shown = ShownCells(group);
        DrawChordGroup(painter, QPointF(x, top), group.base.code, Shown(group.base).toUpper(),
                       [&shown](int code) { return shown(code).toUpper(); }, style);
    }
    return x + GroupSize(style).width();
}

void DrawEditingKeys(QPainter& painter, const charts::ChordRow& editingKeys) {
    std::vector<CaptionedChord> chords;
    for (const charts::ChartEntry& entry : editingKeys.chords) {
        CaptionedChord chord{entry.code, Shown(entry), Qt::black};
        // The letters/numbers switch in the headings' red; the two
        // punctuation marks large enough to be seen.
        if (entry.code == ChordOfLayoutRow(AllSixChordRow)) chord.belowColour = HeadingRed;
        if (entry.shown == "." || entry.shown == ",") chord.belowSize = 17;
        chords.push_back(chord);
    }
    DiagramStyle style;
    style.cell = 11;
    CaptionStyle captions{LabelFont(11, true), LabelFont(11, true), 5};
    DrawDiagramRow(painter, 0, 552, 124, chords, style, captions);
}

}  // namespace

QImage DrawMainCharacters() {
    QImage canvas = NewCanvas(565, 187, Background);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);

    GroupStyle style;
    style.cell = 23;
    style.headingHeight = 20;
    style.circled = true;
    style.cellFontSize = 11;
    style.baseFontSize = 19;

    const charts::MainCharactersChart chart = charts::MainCharacters();
    DrawHeading(painter, 8, FromUtf8(chart.letters.heading));
    const qreal lettersEnd = DrawGroups(painter, {8, 58}, chart.letters, style);
    const qreal digitsLeft = lettersEnd + 22;
    DrawHeading(painter, digitsLeft, FromUtf8(chart.digits.heading));
    DrawGroups(painter, {digitsLeft, 58}, chart.digits, style);

    painter.setPen(QPen(QColor(170, 170, 170), 1));
    painter.drawLine(QPointF(8, 114.5), QPointF(544, 114.5));
    DrawEditingKeys(painter, chart.editingKeys);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
