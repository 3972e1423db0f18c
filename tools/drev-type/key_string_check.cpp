#include "tools/drev-type/key_string_check.h"

#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <cstdio>

namespace drev::type {
namespace {

// The first control character that would type nothing, with its 1-based
// position; the argument reads as a key-string, so it is valid UTF-8.
std::string UntypedControl(std::string_view utf8) {
    std::size_t position = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = DecodeUtf8(utf8, at);
        if (!c) break;
        ++position;
        if (!IsControlCharacter(*c) || IsControlTypedAsKey(*c)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
        return std::string("the control character ") + code +
               " stands for no key; of the control characters only tab, line feed, carriage return, backspace, "
               "escape and delete are typed (as their keys) (at character " + std::to_string(position) + ")";
    }
    return {};
}

}  // namespace

std::string KeyStringProblem(std::string_view utf8) {
    const ReadResult read = ReadUnicodeKeyString(utf8);
    if (!read.ok()) return read.error->reason + " (at character " + std::to_string(read.error->position) + ")";
    return UntypedControl(utf8);
}

}  // namespace drev::type
