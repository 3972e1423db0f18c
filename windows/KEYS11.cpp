/*
 * Constant data for the back panel picture window, opened by the help window's BACK! button.
 */
#include "windows/KEYS11.h"

namespace drev {

// The last field names no chart, so the description has to tell what the picture shows.
const PictureWindowLayout Form11Picture{
    "Form11",
    "DREV Keyboard on the Back panel of a Wireless Browser/Phone",
    {135, 4515, 10530, 4005},
    ":/assets/back_panel.png",
    {10575, 5175},
    "Back panel picture",
    "The back of the handheld device: a plain silver panel with six dark keys, three in a column "
    "near the left end and three near the right end, and a small tab at the top centre",
    std::nullopt,
};

}  // namespace drev
