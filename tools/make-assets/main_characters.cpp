// The help hub's chart of the main characters: the letter groups under
// "ABC:", the digit groups under "123:", and below them the chords of the
// most used editing keys. Every letter, digit and diagram comes from the
// layout table.
#include "canvas.h"
#include "chord_group.h"
#include "chord_tables.h"
#include "key_diagram.h"
#include "layout_labels.h"
#include "pictures.h"

#include <QPainter>

namespace drev::assets {
namespace {

const QColor Background(222, 222, 222);
const QColor HeadingRed(200, 0, 0);

// Each group after the single keys is named by its base chord's own
// character: the chord that types "g" is the base of h, i and j.
const char* const LetterBases[] = {"g", "k", "o", "s", "w", "\xFC" /* ü */};
const char* const DigitBases[] = {"0"};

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

// The single-key group, then one group per base character.
qreal DrawGroups(QPainter& painter, GroupRowLayout row, std::span<const char* const> bases, int column,
                 const GroupStyle& style) {
    const auto cellText = [column](int code) { return DisplayCellOfChord(code, column).toUpper(); };
    const qreal top = 18;
    qreal x = row.left;
    DrawChordGroup(painter, QPointF(x, top), 0, {}, cellText, style);
    for (const char* base : bases) {
        x += row.step;
        DrawChordGroup(painter, QPointF(x, top), ChordTyping(base, column), DisplayText(base).toUpper(),
                       cellText, style);
    }
    return x + GroupSize(style).width();
}

void DrawEditingKeys(QPainter& painter) {
    const QColor black = Qt::black;
    const std::vector<CaptionedChord> chords = {
        {ChordTyping("{ENTER}", LettersColumn), CaptionText("{ENTER}"), black},
        {ChordTyping(" ", LettersColumn), CaptionText(" "), black},
        {ChordTyping("{BS}", LettersColumn), CaptionText("{BS}"), black},
        {ChordOfLayoutRow(ShiftChordRow), "Shift", black},
        // The two punctuation marks large enough to be seen.
        {ChordTyping(".", LettersColumn), ".", black, {}, black, 17},
        {ChordTyping(",", LettersColumn), ",", black, {}, black, 17},
        {ChordOfLayoutRow(AllSixChordRow), "ABC/123", HeadingRed},
        {ChordTyping("{UP}", LettersColumn), CaptionText("{UP}"), black},
        {ChordTyping("{DOWN}", LettersColumn), CaptionText("{DOWN}"), black},
        {ChordTyping("{LEFT}", LettersColumn), CaptionText("{LEFT}"), black},
        {ChordTyping("{RIGHT}", LettersColumn), CaptionText("{RIGHT}"), black},
    };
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

    DrawHeading(painter, 8, "ABC:");
    const qreal lettersEnd = DrawGroups(painter, {8, 58}, LetterBases, LettersColumn, style);
    const qreal digitsLeft = lettersEnd + 22;
    DrawHeading(painter, digitsLeft, "123:");
    DrawGroups(painter, {digitsLeft, 58}, DigitBases, NumbersColumn, style);

    painter.setPen(QPen(QColor(170, 170, 170), 1));
    painter.drawLine(QPointF(8, 114.5), QPointF(544, 114.5));
    DrawEditingKeys(painter);
    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
