/*
 * Constant data for the chart window that both the help window and the mode indicator open.
 */
#include "windows/KEYS4.h"

namespace drev {

const PictureWindowLayout Form4Picture{
    "Form4",
    "DREV Symbols Mode and 123 Mode Characters",
    {4095, 375, 7800, 2625},
    ":/assets/symbols_123.png",
    {7815, 2655},
    "Symbols and 123 chart",
    "Chords of the digits and symbols of the 123 and Symbols modes",
    charts::Chart::Symbols123,
};

}  // namespace drev
