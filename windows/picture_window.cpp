#include "picture_window.h"

#include "form_layout.h"

#include <QPainter>

namespace drev {

PictureWindow::PictureWindow(const PictureWindowSpec& spec)
{
    SetUpWindow(this, spec.formName, QString::fromUtf8(spec.caption), spec.clientArea);
    const QPixmap picture(QString::fromLatin1(spec.picture));
    if (spec.holder.width == 0) {
        background_ = picture;
        return;
    }
    auto* holder = PlaceControl<PictureArea>(this, "Picture1",
                                             {0, 0, spec.holder.width, spec.holder.height});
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
