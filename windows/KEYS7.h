// Form7: the control-chord chart.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form7Picture;

}  // namespace drev
