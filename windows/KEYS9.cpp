#include "KEYS9.h"

namespace drev {

const PictureWindowLayout Form9Picture{
    "Form9",
    "DREV Intonation etc in all Modes",
    {6120, 1455, 5745, 2145},
    ":/assets/accents.png",
    {5775, 2175},
};

}  // namespace drev
