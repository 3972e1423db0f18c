/*
 * Turns UTF-32 text into a Windows-1252 key-string, one byte to a character, and gives up at the
 * first one it cannot take.
 */
#include "text_keystring.h"

#include "cp1252.h"

namespace drev {
namespace {

constexpr std::string_view ReservedCharacters = "+^%~(){}[]";

}  // namespace

std::optional<Cp1252String> TextAsKeyString(std::u32string_view text) {
    Cp1252String keyString;
    for (const char32_t character : text) {
        if (character < U' ' || character == U'\x7f') return std::nullopt;
        const auto byte = UnicodeToCp1252(character);
        if (!byte) return std::nullopt;
        const char c = static_cast<char>(*byte);
        // A reserved character grows to three bytes: % becomes {%}.
        if (ReservedCharacters.find(c) != std::string_view::npos) keyString += {'{', c, '}'};
        else keyString += c;
    }
    return keyString;
}

}  // namespace drev
