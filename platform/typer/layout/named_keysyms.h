// The keysym every named key of the key-string notation stands for. All
// typing backends type these same keysyms, so "{F13}" or "{CLEAR}" means the
// same key whichever backend sends it. X11 keysyms and xkbcommon's are the
// same numbers.
#pragma once

#include "engine/text/keystring.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace drev {

// In the order of NamedKey.
inline constexpr std::array<std::uint32_t, 35> NamedKeysyms = {
    XKB_KEY_BackSpace, XKB_KEY_Tab, XKB_KEY_Return, XKB_KEY_Escape, XKB_KEY_Insert, XKB_KEY_Delete,
    XKB_KEY_Home, XKB_KEY_End, XKB_KEY_Prior, XKB_KEY_Next,
    XKB_KEY_Left, XKB_KEY_Up, XKB_KEY_Right, XKB_KEY_Down,
    XKB_KEY_F1, XKB_KEY_F2, XKB_KEY_F3, XKB_KEY_F4, XKB_KEY_F5, XKB_KEY_F6, XKB_KEY_F7, XKB_KEY_F8,
    XKB_KEY_F9, XKB_KEY_F10, XKB_KEY_F11, XKB_KEY_F12, XKB_KEY_F13, XKB_KEY_F14, XKB_KEY_F15, XKB_KEY_F16,
    XKB_KEY_Help, XKB_KEY_Num_Lock, XKB_KEY_Scroll_Lock, XKB_KEY_Print, XKB_KEY_Clear,
};
static_assert(NamedKeysyms.size() == static_cast<std::size_t>(NamedKey::CLEAR) + 1);

inline constexpr std::uint32_t NamedKeysym(NamedKey key) {
    return NamedKeysyms[static_cast<std::size_t>(key)];
}

}  // namespace drev
