/*
 * Copies UTF-32 text into a UTF-8 key-string in one pass, so that + comes out as {+}; the first
 * character it cannot take discards whatever was built.
 */
#include "engine/text/text_keystring.h"

#include "engine/text/cp1252.h"

namespace drev {
namespace {

constexpr std::u32string_view ReservedCharacters = U"+^%~(){}[]";

bool IsControlOrNoCharacter(char32_t c) {
    // Surrogates and values beyond U+10FFFF have no well-formed UTF-8, so they must not reach
    // AppendUtf8.
    return c < U' ' || (c >= U'\x7f' && c <= U'\x9f') || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

}  // namespace

std::optional<std::string> TextAsKeyString(std::u32string_view text) {
    std::string keyString;
    for (const char32_t character : text) {
        if (IsControlOrNoCharacter(character)) return std::nullopt;
        const bool reserved = ReservedCharacters.find(character) != std::u32string_view::npos;
        if (reserved) keyString += '{';
        AppendUtf8(keyString, character);
        if (reserved) keyString += '}';
    }
    return keyString;
}

}  // namespace drev
