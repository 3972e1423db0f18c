/*
 * Constant data for the accent-mark chart window, opened by the help window's "inton." button.
 */
#include "windows/KEYS9.h"

namespace drev {

const PictureWindowLayout Form9Picture{
    "Form9",
    "DREV Intonation etc in all Modes",
    {6120, 1455, 5745, 2145},
    ":/assets/accents.png",
    {5775, 2175},
    "Accent marks chart",
    "Chords of the accent marks, in Symbols mode and in the other modes",
    charts::Chart::Accents,
};

}  // namespace drev
