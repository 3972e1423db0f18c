// Form9: the accent-mark chart.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form9Picture;

}  // namespace drev
