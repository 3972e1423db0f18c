// Linux key and button names (KEY_F13, BTN_0, BTN_TRIGGER_HAPPY1...), from
// libevdev's own tables, and the six chord keys a device is told to use.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace drev {

// The codes of the chord keys A to F on an input device, then those of the
// keys a Braille keyboard has beside them, in the order of BrailleKey
// (space, Backspace, Enter); 0 for one not named.
inline constexpr std::size_t ChordKeyCount = 6;
using ChordKeyCodes = std::array<int, ChordKeyCount + 3>;

// The key or button code of a name, in any case ("key_f13"); nothing when
// libevdev knows no key of that name.
std::optional<int> KeyCodeFromName(std::string_view name);

// "KEY_F13"; "key 767" for a code without a name.
std::string KeyName(int code);

// The chord keys' names in the order A to F, separated by blanks.
std::string KeyNames(const ChordKeyCodes& codes);
// The keys named beside them: "BTN_6 as space, BTN_7 as Backspace"; empty
// when there are none.
std::string BrailleKeyNames(const ChordKeyCodes& codes);

// "K1,K2,K3,K4,K5,K6": six different key names, then up to three more for
// space, Backspace and Enter. On a mistake returns nothing and sets error
// to what was wrong, in a few words.
std::optional<ChordKeyCodes> ParseChordKeyList(std::string_view list, std::string& error);

}  // namespace drev
