// Form8: the navigation chart.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form8Picture;

}  // namespace drev
