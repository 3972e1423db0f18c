// Form4: the chart of the Symbols and 123 modes.
#pragma once

#include "picture_window.h"

namespace drev {

extern const PictureWindowLayout Form4Picture;

}  // namespace drev
