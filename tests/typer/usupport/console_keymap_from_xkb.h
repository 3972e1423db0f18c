// The console keymap that `loadkeys` would load for an XKB layout, made as
// console-setup makes one: for every key code, the kernel's entry in the
// plain, Shift, AltGr and Shift+AltGr tables. Letters are KT_LETTER (Caps
// Lock acts on them), other Latin-1 characters KT_LATIN, the rest Unicode
// (code point XOR 0xF000, as KDGKBENT gives them); dead keys, Shift and
// AltGr as the kernel has them. Keys that type no character are holes: a
// test gives only what the console's characters are.
#pragma once

#include "platform/typer/layout/session_keyboard.h"

#include <sys/wait.h>  // before linux/keyboard.h, whose linux/wait.h would break it

#include <linux/keyboard.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <optional>

namespace drev::testing {

inline std::uint16_t KernelEntryFor(xkb_keysym_t keysym) {
    constexpr std::array<xkb_keysym_t, 6> dead = {XKB_KEY_dead_grave,      XKB_KEY_dead_acute,
                                                  XKB_KEY_dead_circumflex, XKB_KEY_dead_tilde,
                                                  XKB_KEY_dead_diaeresis,  XKB_KEY_dead_cedilla};
    for (std::size_t i = 0; i < dead.size(); ++i)
        if (keysym == dead[i]) return static_cast<std::uint16_t>(K(KT_DEAD, i));
    if (keysym == XKB_KEY_ISO_Level3_Shift) return K(KT_SHIFT, KG_ALTGR);
    if (keysym == XKB_KEY_Shift_L || keysym == XKB_KEY_Shift_R) return K(KT_SHIFT, KG_SHIFT);
    const std::uint32_t c = xkb_keysym_to_utf32(keysym);
    if (c < 0x20 || c == 0x7F) return K_HOLE;
    if (c < 0x100) {
        const bool letter = xkb_keysym_to_upper(keysym) != xkb_keysym_to_lower(keysym);
        return static_cast<std::uint16_t>(K(letter ? KT_LETTER : KT_LATIN, c));
    }
    return c <= 0xFFFF ? static_cast<std::uint16_t>(c ^ 0xF000) : K_HOLE;
}

// nullopt when xkbcommon cannot compile the layout.
inline std::optional<ConsoleKeymap> ConsoleKeymapFromXkb(const char* layout, const char* variant = "") {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{};
    names.layout = layout;
    names.variant = variant;
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (keymap == nullptr) {
        xkb_context_unref(context);
        return std::nullopt;
    }
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t levelThree = 1u << xkb_keymap_mod_get_index(keymap, "Mod5");
    ConsoleKeymap console;
    console.keys.resize(NR_KEYS);
    for (unsigned table = 0; table < 4; ++table) {
        xkb_state* state = xkb_state_new(keymap);
        xkb_state_update_mask(state, ((table & 1) ? shift : 0) | ((table & 2) ? levelThree : 0), 0, 0, 0, 0, 0);
        for (unsigned code = 1; code < NR_KEYS; ++code) {
            const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, code + 8);
            // The modifier keys are the kernel's on every table.
            const std::uint16_t entry = KernelEntryFor(keysym);
            console.keys[code][table] = table > 0 && KTYP(entry) == KT_SHIFT ? console.keys[code][0] : entry;
        }
        xkb_state_unref(state);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return console;
}

}  // namespace drev::testing
