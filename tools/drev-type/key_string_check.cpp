#include "key_string_check.h"

#include "cp1252.h"
#include "keystring.h"

#include <cstdio>

namespace drev::type {
namespace {

std::string AtCharacter(std::size_t position) {
    return " (at character " + std::to_string(position) + ")";
}

// Why the character at `index` (0-based) cannot be typed: the characters
// before it are well-formed, so the walk to it never stops short.
std::string Unconvertible(std::string_view utf8, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < index; ++k) DecodeUtf8(utf8, at);
    const std::size_t start = at;
    const auto codePoint = DecodeUtf8(utf8, at);
    if (!codePoint) return "the text is not valid UTF-8" + AtCharacter(index + 1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*codePoint));
    return "\"" + std::string(utf8.substr(start, at - start)) + "\" (" + hex +
           ") is not a Windows-1252 character" + AtCharacter(index + 1);
}

}  // namespace

CheckedKeyString CheckKeyString(std::string_view utf8) {
    std::size_t errorIndex = 0;
    std::optional<std::string> cp1252 = Utf8ToCp1252(utf8, &errorIndex);
    if (!cp1252) return {std::nullopt, Unconvertible(utf8, errorIndex)};
    const ReadResult read = ReadKeyString(*cp1252);
    // The reason quotes the key-string, so it is Windows-1252 text too.
    if (!read.ok())
        return {std::nullopt, Cp1252ToUtf8(read.error->reason) + AtCharacter(read.error->position)};
    return {std::move(cp1252), {}};
}

}  // namespace drev::type
