// Form11: the keyboard on the back panel of the device.
#pragma once

#include "windows/widgets/picture_window.h"

namespace drev {

extern const PictureWindowLayout Form11Picture;

}  // namespace drev
