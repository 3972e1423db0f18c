/*
 * Fetches the server's keyboard over the typer's own connection, in two forms. ServerKeymapReader
 * prepares xkbcommon once in Open and builds a character map from a fresh keymap at each Read.
 * CoreKeymap copies the core keysym table and the modifier map in Load, and its lookups then work
 * on that copy alone. SetRow changes the copy and not the server, so whoever changes the server
 * must make the same change here.
 */
#include "platform/typer/x11/xtest_keymap.h"

#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace drev {

std::optional<ServerKeymapReader> ServerKeymapReader::Open(Display* display, std::string& error) {
    ServerKeymapReader reader;
    reader.display_ = display;
    xcb_connection_t* connection = XGetXCBConnection(display);
    // Comes before the device id is asked for, because xkbcommon-x11 needs the XKB extension set
    // up on the connection first.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) ||
        (reader.deviceId_ = xkb_x11_get_core_keyboard_device_id(connection)) < 0) {
        error = std::string("X display \"") + DisplayString(display) +
                "\" does not let xkbcommon read its keyboard (XKEYBOARD extension too old?)";
        return std::nullopt;
    }
    // The keymap comes whole from the server, so neither the include directories nor the
    // environment's default names are wanted.
    reader.context_.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                                         XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
                          xkb_context_unref);
    if (!reader.context_) {
        error = "xkbcommon could not start (out of memory?)";
        return std::nullopt;
    }
    return reader;
}

std::optional<LayoutCharacterMap> ServerKeymapReader::Read() const {
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_.get(), XGetXCBConnection(display_), deviceId_,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return std::nullopt;
    LayoutCharacterMap map = LayoutCharacterMap::FromKeymap(keymap);
    xkb_keymap_unref(keymap);
    return map;
}

// Rows lie one after another, starting at the lowest keycode. With keycodes 8 to 255 and a width
// of 7 there are 248 rows, and that of keycode 38 starts at (38 - 8) * 7 = 210.
bool CoreKeymap::Load(Display* display) {
    XDisplayKeycodes(display, &minKeycode_, &maxKeycode_);
    const int count = maxKeycode_ - minKeycode_ + 1;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode_), count, &width_);
    if (!syms) return false;
    syms_.assign(syms, syms + count * width_);
    XFree(syms);
    modifiersOf_.assign(static_cast<std::size_t>(maxKeycode_) + 1, 0);
    modifierMap_.clear();
    keysPerModifier_ = 0;
    // Without a modifier map the load still succeeds, and no keycode then counts as a modifier.
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        keysPerModifier_ = modifiers->max_keypermod;
        modifierMap_.assign(modifiers->modifiermap, modifiers->modifiermap + 8 * keysPerModifier_);
        for (int i = 0; i < 8 * keysPerModifier_; ++i) {
            const KeyCode code = modifiers->modifiermap[i];
            // The map holds 8 rows, one for each modifier, with 0 in unused places. At 4 keys a
            // row, entry 9 is in row 9 / 4 = 2, so its keycode gets bit 1 << 2, Control.
            if (code != 0 && code <= maxKeycode_) modifiersOf_[code] |= 1u << (i / keysPerModifier_);
        }
        XFreeModifiermap(modifiers);
    }
    return true;
}

std::vector<KeyCode> CoreKeymap::KeysOfModifier(int index) const {
    std::vector<KeyCode> keys;
    if (index < 0 || index >= 8) return keys;
    for (int i = 0; i < keysPerModifier_; ++i)
        if (const KeyCode code = modifierMap_[static_cast<std::size_t>(index * keysPerModifier_ + i)]) keys.push_back(code);
    return keys;
}

std::vector<KeySym> CoreKeymap::Row(int keycode) const {
    if (keycode < minKeycode_ || keycode > maxKeycode_) return {};
    const auto first = syms_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) * width_;
    return {first, first + width_};
}

// A row of the wrong width is ignored, as copying it would run into the next keycode's row or
// leave old keysyms behind.
void CoreKeymap::SetRow(int keycode, const std::vector<KeySym>& row) {
    if (keycode < minKeycode_ || keycode > maxKeycode_ || row.size() != static_cast<std::size_t>(width_)) return;
    std::copy(row.begin(), row.end(), syms_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) * width_);
}

// With `keysyms` holding a and A, a row of a, A, a, A and NoSymbol passes, while one that also has
// b does not. An empty row fails, and so does a keycode out of range, whose row has no elements.
bool CoreKeymap::CarriesOnly(int keycode, const std::vector<KeySym>& keysyms) const {
    const std::vector<KeySym> row = Row(keycode);
    return std::any_of(row.begin(), row.end(), [](KeySym s) { return s != NoSymbol; }) &&
           std::all_of(row.begin(), row.end(), [&](KeySym s) {
               return s == NoSymbol || std::find(keysyms.begin(), keysyms.end(), s) != keysyms.end();
           });
}

std::vector<KeySym> CoreKeymap::EmptyRow() const {
    return std::vector<KeySym>(static_cast<std::size_t>(width_), NoSymbol);
}

// Modifier keys are left out even without keysyms, since pressing one would change the modifier
// state.
std::vector<int> CoreKeymap::EmptyKeycodes() const {
    std::vector<int> empty;
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode)
        if (!IsModifier(keycode) && Row(keycode) == EmptyRow()) empty.push_back(keycode);
    return empty;
}

}  // namespace drev
