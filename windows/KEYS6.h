// Form6: the punctuation chart.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form6Picture;

}  // namespace drev
