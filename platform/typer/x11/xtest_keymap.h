// What the X11 typing backend knows about the server's keyboard: the
// server's XKB keymap as a character lookup, and the core mapping with the
// keycodes it lends to characters the keymap lacks.
#pragma once

#include "platform/typer/layout/layout_character_map.h"

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_context;

namespace drev {

// Reads the core keyboard's XKB keymap, every group and level, through
// xkbcommon-x11 on the typer's own connection.
class ServerKeymapReader {
public:
    // nullopt and a one-line message when the server cannot be read.
    static std::optional<ServerKeymapReader> Open(Display* display, std::string& error);

    std::optional<LayoutCharacterMap> Read() const;

private:
    ServerKeymapReader() = default;
    std::shared_ptr<xkb_context> context_;
    Display* display_ = nullptr;
    int deviceId_ = 0;
};

// A copy of the server's core keyboard mapping, kept in step with the
// changes this program makes, so that typing needs no round trip.
class CoreKeymap {
public:
    // Reads the whole mapping and the modifier keys; false when the server
    // refuses.
    bool Load(Display* display);

    int MinKeycode() const { return minKeycode_; }
    int MaxKeycode() const { return maxKeycode_; }
    int Width() const { return width_; }

    // The keysyms of one keycode, Width() of them.
    std::vector<KeySym> Row(int keycode) const;
    void SetRow(int keycode, const std::vector<KeySym>& row);

    // Whether the keycode carries something, and nothing but `keysyms`
    // (the server may show them repeated over more columns than written).
    bool CarriesOnly(int keycode, const std::vector<KeySym>& keysyms) const;
    // The row of a spare keycode: nothing.
    std::vector<KeySym> EmptyRow() const;

    bool IsModifier(int keycode) const { return ModifiersOf(keycode) != 0; }
    // The real modifiers a keycode sets (a mask), and the keycodes of one
    // modifier (ShiftMapIndex...) in the order of the modifier map.
    unsigned ModifiersOf(int keycode) const {
        return keycode >= 0 && keycode <= maxKeycode_ ? modifiersOf_[static_cast<std::size_t>(keycode)] : 0;
    }
    std::vector<KeyCode> KeysOfModifier(int index) const;

    // The keycodes that carry no keysym at all and are no modifier.
    std::vector<int> EmptyKeycodes() const;

    // Same keysyms on every keycode and the same modifier keys.
    friend bool operator==(const CoreKeymap&, const CoreKeymap&) = default;

private:
    int minKeycode_ = 0;
    int maxKeycode_ = -1;
    int width_ = 0;
    std::vector<KeySym> syms_;
    std::vector<unsigned> modifiersOf_;  // by keycode
    std::vector<KeyCode> modifierMap_;   // 8 rows of keysPerModifier_
    int keysPerModifier_ = 0;
};

}  // namespace drev
