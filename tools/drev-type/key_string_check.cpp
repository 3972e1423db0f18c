#include "key_string_check.h"

#include "cp1252.h"
#include "keystring.h"

#include <cstdio>

namespace drev::type {
namespace {

std::string AtCharacter(std::size_t position) {
    return " (at character " + std::to_string(position) + ")";
}

// The UTF-8 bytes of the character at `index` (0-based), as far as they can
// be told apart; used only to name the character in a message.
std::string_view CharacterAt(std::string_view utf8, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < index && start < utf8.size(); ++k) {
        ++start;
        while (start < utf8.size() && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
            ++start;
    }
    std::size_t end = start + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    return utf8.substr(start, end - start);
}

// The code point of one well-formed UTF-8 character, if it is one.
std::optional<char32_t> DecodeOne(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (bytes.size() != length || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return std::nullopt;
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < Smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return codePoint;
}

std::string Unconvertible(std::string_view utf8, std::size_t index) {
    const std::string_view bytes = CharacterAt(utf8, index);
    const auto codePoint = DecodeOne(bytes);
    if (!codePoint) return "the text is not valid UTF-8" + AtCharacter(index + 1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*codePoint));
    return "\"" + std::string(bytes) + "\" (" + hex + ") is not a Windows-1252 character" +
           AtCharacter(index + 1);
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
