#include "KEYS4.h"

namespace drev {

const PictureWindowLayout Form4Picture{
    "Form4",
    "DREV Symbols Mode and 123 Mode Characters",
    {4095, 375, 7800, 2625},
    ":/assets/symbols_123.png",
    {7815, 2655},
};

}  // namespace drev
