/*
 * Walks the text one UTF-8 character at a time, copying printable characters and writing escapes
 * for control characters, backslashes and bytes that do not decode.
 */
#include "shown_text.h"

#include "cp1252.h"

namespace drev {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// Writes the highest digit first and keeps leading zeros: 0x85 with 4 digits gives "0085".
void AppendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += Hex[(value >> shift) & 0xF];
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const auto character = DecodeUtf8(text, at);
        if (!character) {
            // Takes a single byte, so decoding resumes at the very next one and a valid character
            // there is kept.
            AppendHex(shown, "\\x", static_cast<unsigned char>(text[at++]), 2);
            continue;
        }
        switch (*character) {
        case '\\': shown += "\\\\"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        default:
            if (*character < 0x20 || *character == 0x7F)
                AppendHex(shown, "\\x", *character, 2);
            else if (*character >= 0x80 && *character <= 0x9F)
                AppendHex(shown, "\\u", *character, 4);
            else
                shown += text.substr(start, at - start);
        }
    }
    return shown;
}

}  // namespace drev
