#include "picture_window.h"

#include "form_layout.h"

#include <QPainter>

namespace drev {

PictureWindow::PictureWindow(const PictureWindowLayout& layout)
{
    SetUpWindow(this, layout.formName, QString::fromUtf8(layout.caption), layout.clientArea);
    const QPixmap picture(QString::fromLatin1(layout.picture));
    if (layout.holder.width == 0) {
        background_ = picture;
        return;
    }
    auto* holder = PlaceControl<PictureArea>(this, "Picture1",
                                             {0, 0, layout.holder.width, layout.holder.height});
    holder->SetPicture(picture);
}

void PictureWindow::paintEvent(QPaintEvent*)
{
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

}  // namespace drev
