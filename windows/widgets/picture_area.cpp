#include "windows/widgets/picture_area.h"

#include <QPainter>

namespace drev {

PictureArea::PictureArea(QWidget* parent) : QWidget(parent)
{
    // The background is the parent's; the text colour is the area's own
    // black, whatever colour the window itself prints in.
    setAutoFillBackground(true);
    SetTextColour(Qt::black);
    // In the Tab order like any control, but a click leaves the focus where
    // it was (in the typing area).
    setFocusPolicy(Qt::TabFocus);
}

void PictureArea::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void PictureArea::SetTextColour(const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

void PictureArea::SetMarked(bool marked)
{
    marked_ = marked;
    update();
}

void PictureArea::PrintLine(const QString& line)
{
    lines_.append(line);
    update();
}

void PictureArea::Clear()
{
    lines_.clear();
    update();
}

void PictureArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (marked_) {
        constexpr int Frame = 2;
        painter.fillRect(rect(), QColor(255, 160, 0));
        painter.fillRect(rect().adjusted(Frame, Frame, -Frame, -Frame), QColor(255, 240, 170));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : lines_) {
        painter.drawText(0, baseline, line);
        baseline += metrics.lineSpacing();
    }
}

}  // namespace drev
