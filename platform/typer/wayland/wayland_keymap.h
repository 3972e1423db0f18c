// The keymap of the wayland backend's own virtual keyboard: which key types
// which keysym, and its text in the XKB format the compositor compiles.
//
// The keymap starts with Shift, Ctrl and Alt, the named keys, and the
// printable ASCII characters on the keys where a US keyboard has them, each
// with its Shift level ("1" and "!" share a key). That covers nearly every
// key-string, so the keymap seldom changes: every change makes each
// application compile it again. A character outside it (ü, ½, €) gets a
// place of its own the first time it is typed, with its other case on the
// Shift level: a spare key in one of four groups, which the typer selects
// through the modifier state it sends along (the keys of the start have
// one group, which XKB uses in every group). So one keymap holds some 150
// such characters, all of Windows-1252 among them; once all places are
// taken, the one used longest ago is given to the new character.
//
// Keys are Linux input key codes (the protocol's numbers); every one stays
// below 248, since X clients under XWayland cannot receive larger ones.
#pragma once

#include "engine/text/keystring.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drev {

class WaylandKeymap {
public:
    // Where a keysym is: the key, whether it needs Shift, and the group
    // (0 to 3) in effect while it is typed.
    struct Place {
        std::uint32_t key;
        bool shift;
        std::uint32_t group = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };

    WaylandKeymap();

    // The keysym that types a character: the control characters a
    // key-string may hold as plain bytes are their keys (line feed and
    // carriage return are Return); NoSymbol for other control characters.
    static xkb_keysym_t CharacterKeysym(char32_t character);

    // The key of Shift, Ctrl or Alt, and the bit its modifier has in the
    // protocol's modifier masks.
    static std::uint32_t ModifierKey(Modifier modifier);
    static std::uint32_t ModifierMask(Modifier modifier);
    // Shift, Ctrl or Alt when `key` is one of their keys.
    static std::optional<Modifier> ModifierOfKey(std::uint32_t key);

    // The key of a keysym the keymap has; nullopt otherwise.
    std::optional<Place> Find(xkb_keysym_t keysym) const;

    // The key of any keysym but NoSymbol: found, or bound to a spare key.
    // Marks the binding as just used.
    Place Provide(xkb_keysym_t keysym);

    // Provides `keysyms` (NoSymbol is skipped) from `from` on, as many as
    // one keymap holds: it stops before the first that could only take a
    // place given to one of these. Returns where it stopped (the size when
    // all fit). One keymap thus serves a whole batch of a long text, and
    // the next batch gets the next keymap.
    std::size_t ProvideBatch(const std::vector<xkb_keysym_t>& keysyms, std::size_t from);

    // True once after each change of the keymap.
    bool TakeChanged();

    // The whole keymap, in the xkb_v1 text format.
    std::string Text() const;

    // How many places (spare keys in each group) there are for characters
    // outside the start.
    static std::size_t SpareKeyCount();

private:
    struct Key {
        std::uint32_t code;
        xkb_keysym_t plain;
        xkb_keysym_t shifted;  // NoSymbol: one level
    };
    struct Spare {
        std::uint32_t code;
        std::uint32_t group;
        xkb_keysym_t plain = XKB_KEY_NoSymbol;  // NoSymbol: not bound
        xkb_keysym_t shifted = XKB_KEY_NoSymbol;
        std::uint64_t lastUse = 0;
    };

    std::vector<Key> fixed_;
    std::vector<Spare> spares_;
    std::uint64_t uses_ = 0;
    bool changed_ = false;
};

}  // namespace drev
