#include "KEYS6.h"

namespace drev {

const PictureWindowLayout Form6Picture{
    "Form6",
    "DREV Punctuation in all Modes",
    {5235, 750, 6630, 2445},
    ":/assets/punctuation.png",
    {6615, 2415},
};

}  // namespace drev
