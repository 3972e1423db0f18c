// Form4: the chart of the Symbols and 123 modes.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form4Picture;

}  // namespace drev
