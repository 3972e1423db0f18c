// The six PC keys that stand in for the chord keys while the simulated
// keyboard is in use: the usual six-key Braille entry positions.
#pragma once

#include <linux/input-event-codes.h>

#include <array>
#include <string_view>

namespace drev {

inline constexpr std::string_view PracticeKeysText = "F D S = A B C, J K L = D E F";

// The same keys by their Linux key codes, that is by position, for the
// chord keys A to F.
inline constexpr std::array<int, 6> PracticeKeyCodes = {KEY_F, KEY_D, KEY_S, KEY_J, KEY_K, KEY_L};

}  // namespace drev
