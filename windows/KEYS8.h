// Form8: the navigation chart.
#pragma once

#include "picture_window.h"

namespace drev {

extern const PictureWindowLayout Form8Picture;

}  // namespace drev
