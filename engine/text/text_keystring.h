// Plain text as a key-string that types exactly that text: every character
// the notation reserves is braced, so text from outside (a Braille table)
// can never press a modifier or a named key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drev {

// A UTF-8 key-string, for KeyTyper::TypeUnicodeKeyString; nullopt when the
// text holds a control character or is no Unicode text.
std::optional<std::string> TextAsKeyString(std::u32string_view text);

}  // namespace drev
