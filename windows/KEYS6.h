// Form6: the punctuation chart.
#pragma once

#include "picture_window.h"

namespace drev {

extern const PictureWindowLayout Form6Picture;

}  // namespace drev
