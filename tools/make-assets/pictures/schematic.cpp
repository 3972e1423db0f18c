// The wiring schematic: six push switches a to f in a box, each wired
// through a 1N4148 diode (cathode towards the port) to data pins 2 to 7,
// the other sides joined on one common line to status pin 15.
#include "tools/make-assets/drawing/canvas.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace drev::assets {
namespace {

const QPen Wire(Qt::black, 1.3);
constexpr qreal PinY = 34;       // centres of the pin circles
constexpr qreal DiodeTop = 50;   // cathode bar
constexpr qreal DiodeBottom = 62;
constexpr qreal SwitchY = 84;    // the contacts of the switches
constexpr qreal CommonY = 114;   // the common return line
constexpr qreal PinRadius = 7.5;

// Where each branch of charts::Schematic() is drawn, left to right.
constexpr qreal BranchX[] = {40, 86, 132, 214, 260, 306};
constexpr qreal CommonPinX = 372;

void DrawPin(QPainter& painter, QPointF centre, int number) {
    painter.setPen(Wire);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, PinRadius, PinRadius);
    painter.setFont(LabelFont(number > 9 ? 9 : 10, true));
    DrawGlyphCentred(painter, centre, QString::number(number));
}

// A diode pointing up: the current flows from the switch to the pin, the
// cathode bar on the pin's side.
void DrawDiode(QPainter& painter, qreal x) {
    painter.setPen(Wire);
    painter.setBrush(Qt::black);
    QPainterPath triangle;
    triangle.moveTo(x - 5.5, DiodeBottom);
    triangle.lineTo(x + 5.5, DiodeBottom);
    triangle.lineTo(x, DiodeTop);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    painter.drawLine(QPointF(x - 6, DiodeTop), QPointF(x + 6, DiodeTop));
}

// A push switch: two contacts on the wire with a bar and button above.
void DrawSwitch(QPainter& painter, qreal x, char name) {
    painter.setPen(Wire);
    painter.setBrush(Qt::white);
    const qreal upper = SwitchY - 6, lower = SwitchY + 6;
    painter.drawEllipse(QPointF(x, upper), 1.8, 1.8);
    painter.drawEllipse(QPointF(x, lower), 1.8, 1.8);
    // The bar beside the contacts, pushed towards them.
    painter.drawLine(QPointF(x - 7, upper - 2), QPointF(x - 7, lower + 2));
    painter.drawLine(QPointF(x - 7, SwitchY), QPointF(x - 12, SwitchY));
    painter.drawLine(QPointF(x - 12, SwitchY - 3), QPointF(x - 12, SwitchY + 3));
    painter.setFont(LabelFont(12, true));
    DrawGlyphCentred(painter, QPointF(x + 11, SwitchY), QString(QChar(name)));
}

void DrawBranch(QPainter& painter, const charts::SchematicBranch& branch, qreal x) {
    painter.setPen(Wire);
    painter.drawLine(QPointF(x, PinY + PinRadius), QPointF(x, DiodeTop));
    painter.drawLine(QPointF(x, DiodeBottom), QPointF(x, SwitchY - 8));
    painter.drawLine(QPointF(x, SwitchY + 8), QPointF(x, CommonY));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(x, CommonY), 2.2, 2.2);
    DrawDiode(painter, x);
    DrawSwitch(painter, x, branch.switchName);
    DrawPin(painter, QPointF(x, PinY), branch.pin);
}

void DrawCaption(QPainter& painter, const QRectF& box, const QString& text, qreal size, bool bold = false) {
    painter.setPen(Qt::black);
    painter.setFont(LabelFont(size, bold));
    DrawInBox(painter, box, Qt::AlignCenter, text);
}

}  // namespace

QImage DrawSchematic() {
    QImage canvas = NewCanvas(497, 142, Qt::white);
    QPainter painter(&canvas);
    PrepareForDrawing(painter);

    const charts::SchematicChart chart = charts::Schematic();
    DrawCaption(painter, QRectF(0, 2, 497, 18), FromUtf8(chart.title), 13, true);

    // The box round the six switches.
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(18.5, 70.5, 318, 28));

    painter.setPen(Wire);
    painter.drawLine(QPointF(BranchX[0], CommonY), QPointF(CommonPinX - PinRadius, CommonY));
    for (std::size_t i = 0; i < chart.branches.size(); ++i) DrawBranch(painter, chart.branches[i], BranchX[i]);
    DrawPin(painter, QPointF(CommonPinX, CommonY), chart.commonPin);

    DrawCaption(painter, QRectF(18, 120, 136, 18), "left hand", 11);
    DrawCaption(painter, QRectF(192, 120, 136, 18), "right hand", 11);
    DrawCaption(painter, QRectF(336, 47, 72, 18), QString::fromUtf8("6 \u00D7 ") + FromUtf8(chart.diode), 10);
    DrawCaption(painter, QRectF(392, 24, 104, 50), "PC parallel-port\npin numbers", 10);
    DrawCaption(painter, QRectF(388, 100, 108, 30), "common line\nto pin " + QString::number(chart.commonPin), 10);

    painter.end();
    return Finished(canvas);
}

}  // namespace drev::assets
