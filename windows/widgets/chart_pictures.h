// The pictures of the windows: the committed ones, but a chart of the
// layout is drawn from the tables when a layout of one's own is in use, with
// the same drawing code that drew the committed ones (tools/make-assets).
#pragma once

#include <QPixmap>
#include <QString>

namespace drev {

// resource: ":/assets/navigation.png" and the like.
QPixmap ProgramPicture(const QString& resource);

}  // namespace drev
