#include "KEYS11.h"

namespace drev {

const PictureWindowLayout Form11Picture{
    "Form11",
    "DREV Keyboard on the Back panel of a Wireless Browser/Phone",
    {135, 4515, 10530, 4005},
    ":/assets/back_panel.png",
    {10575, 5175},
};

}  // namespace drev
