/*
 * Works out which evdev codes count as held modifiers, from a fixed list or by trying out each key
 * of an xkb keymap. Both ways go through Add, which keeps the bitset for lookups and the list for
 * walking in step.
 */
#include "platform/source/modifier_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace drev {

namespace {
constexpr xkb_keycode_t EvdevOffset = 8;  // xkbcommon's key codes are the kernel's plus 8

struct StateUnref {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
}  // namespace

ModifierKeys ModifierKeys::Standard() {
    ModifierKeys keys;
    // Listed in ascending code order, because Add appends and Codes() promises that order.
    for (const unsigned code : std::initializer_list<unsigned>{KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTALT,
                                                           KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA})
        keys.Add(code);
    return keys;
}

ModifierKeys ModifierKeys::FromKeymap(xkb_keymap* keymap) {
    ModifierKeys keys;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        // Below 8 the unsigned subtraction would wrap, and from KEY_CNT on the bitset has no
        // place. Keycode 50 gives 42, KEY_LEFTSHIFT.
        if (key < EvdevOffset || key - EvdevOffset >= KEY_CNT) continue;
        // A fresh state for each key, so that no earlier key's press, latch or lock shows in the
        // result.
        const std::unique_ptr<xkb_state, StateUnref> state(xkb_state_new(keymap));
        if (!state) continue;
        xkb_state_update_key(state.get(), key, XKB_KEY_DOWN);
        // Latched counts too, so a sticky Shift is a modifier; the layout check finds held group
        // switches.
        const bool sets =
            xkb_state_serialize_mods(state.get(), static_cast<xkb_state_component>(XKB_STATE_MODS_DEPRESSED |
                                                                                   XKB_STATE_MODS_LATCHED)) != 0 ||
            xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_DEPRESSED) != 0;
        // A lock (Caps Lock, Num Lock) sets its modifier while held too.
        const bool locks = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_LOCKED) != 0 ||
                           xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_LOCKED) != 0;
        if (sets && !locks) keys.Add(key - EvdevOffset);
    }
    return keys;
}

void ModifierKeys::Add(unsigned evdevCode) {
    if (modifiers_[evdevCode]) return;
    modifiers_.set(evdevCode);
    codes_.push_back(evdevCode);
}

}  // namespace drev
