// Turns one command-line argument into a key-string the typers accept, or
// says what is wrong with it.
#pragma once

#include "interfaces.h"

#include <optional>
#include <string>
#include <string_view>

namespace drev::type {

struct CheckedKeyString {
    std::optional<Cp1252String> keyString;  // set when the argument is fine
    std::string problem;                    // "what is wrong (at character N)"
};

// The argument is UTF-8; every character must exist in Windows-1252 and the
// whole must read as a key-string.
CheckedKeyString CheckKeyString(std::string_view utf8);

}  // namespace drev::type
