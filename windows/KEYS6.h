// Form6: the punctuation chart.
#pragma once

#include "picture_window.h"

namespace drev {

extern const PictureWindowSpec Form6Picture;

}  // namespace drev
