// The Linux console's own keymap, as the kernel holds it (what `loadkeys`
// loaded last, whatever /etc/default/keyboard says), turned into an XKB
// keymap that the uinput typer types for: the console decodes the virtual
// keyboard's key codes with the kernel's keymap.
#pragma once

#include "platform/typer/layout/session_keyboard.h"

#include <cstdint>
#include <optional>
#include <string>

struct xkb_keymap;

namespace drev {

// Reads the kernel's keymap through a descriptor of a console (a virtual
// terminal): KDGKBENT for every key code in the plain, Shift, AltGr and
// Shift+AltGr tables. nullopt when the descriptor is no console.
std::optional<ConsoleKeymap> ReadConsoleKeymap(int fd);

// The keysym an entry of the kernel's keymap types: its character (a
// Latin-1 or Unicode one), its dead key, Shift or AltGr (ISO_Level3_Shift);
// 0 (NoSymbol) for anything else (function keys, holes, actions).
std::uint32_t ConsoleEntryKeysym(std::uint16_t entry);

// The XKB keymap text of the console: `base` (a keymap compiled from layout
// names, which gives the named keys such as Enter and the arrows), each key
// that types a character there, and the Shift and AltGr keys, as the
// console's keymap has them.
std::string ConsoleKeymapText(const ConsoleKeymap& console, xkb_keymap* base);

}  // namespace drev
