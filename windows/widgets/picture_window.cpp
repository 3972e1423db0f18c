#include "windows/widgets/picture_window.h"

#include "windows/widgets/chart_pictures.h"
#include "windows/accessibility/chart_text_view.h"
#include "windows/widgets/form_layout.h"

#include <QPainter>

namespace drev {

PictureWindow::PictureWindow(const PictureWindowLayout& layout)
{
    SetUpWindow(this, layout.formName, QString::fromUtf8(layout.caption), layout.clientArea);
    const QPixmap picture = ProgramPicture(QString::fromLatin1(layout.picture));
    QWidget* described = this;
    if (layout.holder.width == 0) {
        background_ = picture;
    } else {
        auto* holder = PlaceControl<PictureArea>(this, "Picture1",
                                                 {0, 0, layout.holder.width, layout.holder.height});
        holder->SetPicture(picture);
        holder->setAccessibleName(QString::fromUtf8(layout.pictureName));
        described = holder;
    }
    described->setAccessibleDescription(QString::fromUtf8(layout.pictureDescription));
    if (layout.chart) {
        // The text over the visible part of the picture is the one Tab stop.
        if (described != this)
            described->setFocusPolicy(Qt::NoFocus);
        new ChartTextView(this, *layout.chart, QRect(QPoint(0, 0), layout.clientArea.pixels().size()));
    }
}

void PictureWindow::paintEvent(QPaintEvent*)
{
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

}  // namespace drev
