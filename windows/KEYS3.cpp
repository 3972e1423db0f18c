/*
 * Constant data for the wiring schematic window, opened by the main window's HW button.
 */
#include "windows/KEYS3.h"

namespace drev {

// DREV_MAKER_URL must be a string literal, as it is joined to the caption at compile time.
const PictureWindowLayout Form3Picture{
    "Form3",
    "DREV Evaluation Keyboard Schematic Diagram  -  " DREV_MAKER_URL,
    {4545, 1140, 7365, 2130},
    ":/assets/schematic.png",
    {0, 0},
    "Wiring schematic",
    "The keyboard's six switches, each through a diode to a data pin of the parallel port, "
    "all joined to pin 15",
    charts::Chart::Schematic,
};

}  // namespace drev
