// The six PC keys that stand in for the chord keys while the simulated
// keyboard is in use: the usual six-key Braille entry positions.
#pragma once

#include "platform/source/pc_keys.h"

#include <string_view>

namespace drev {

inline constexpr std::string_view PracticeKeysText = PcChordKeysText;

}  // namespace drev
