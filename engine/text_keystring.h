// Plain text as a key-string that types exactly that text: every character
// the notation reserves is braced, so text from outside (a Braille table)
// can never press a modifier or a named key.
#pragma once

#include "interfaces.h"

#include <optional>
#include <string_view>

namespace drev {

// nullopt when the text holds a control character or a character
// Windows-1252 lacks.
std::optional<Cp1252String> TextAsKeyString(std::u32string_view text);

}  // namespace drev
