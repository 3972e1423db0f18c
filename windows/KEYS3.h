// Form3: the wiring schematic of the keyboard, as the window's own background.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form3Picture;

}  // namespace drev
