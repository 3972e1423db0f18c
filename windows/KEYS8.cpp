/*
 * Constant data for the navigation chart window, opened by the help window's NAVIG button.
 */
#include "windows/KEYS8.h"

namespace drev {

const PictureWindowLayout Form8Picture{
    "Form8",
    "DREV Navigating in all Modes",
    {5955, 390, 5955, 3435},
    ":/assets/navigation.png",
    {6015, 3495},
    "Navigation chart",
    "Chords of the arrows, pages, word and line movement",
    charts::Chart::Navigation,
};

}  // namespace drev
