/*
 * Constant data for the punctuation chart window, opened by the help window's PUNCT button.
 */
#include "windows/KEYS6.h"

namespace drev {

// The header's extern declaration lets other files link to this const; without it the name would
// be local here.
const PictureWindowLayout Form6Picture{
    "Form6",
    "DREV Punctuation in all Modes",
    {5235, 750, 6630, 2445},
    ":/assets/punctuation.png",
    {6615, 2415},
    "Punctuation chart",
    "Chords of the punctuation marks, in Symbols mode and in the other modes",
    charts::Chart::Punctuation,
};

}  // namespace drev
