/*
 * Constant data for the control-chord chart window, opened by the help window's CONT button.
 */
#include "windows/KEYS7.h"

namespace drev {

const PictureWindowLayout Form7Picture{
    "Form7",
    "DREV Controls in all Modes",
    {5835, 360, 6075, 3600},
    ":/assets/controls.png",
    {6135, 3615},
    "Control chords chart",
    "The mode chords and the chords of Esc, Enter, Tab, Insert and Del",
    charts::Chart::Controls,
};

}  // namespace drev
