#include "engine/text/shown_text.h"

#include "engine/text/cp1252.h"

namespace drev {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// Characters that are not shown but change how the text around them shows:
// the bidirectional controls and marks that reorder it, the other format
// characters (zero-width ones, the byte-order mark, tags) that hide text,
// and the line and paragraph separators that break the line.
struct Range {
    char32_t first, last;
};
constexpr Range Invisible[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool IsInvisible(char32_t c) {
    for (const Range& range : Invisible)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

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
            else if ((*character >= 0x80 && *character <= 0x9F) || IsInvisible(*character))
                *character > 0xFFFF ? AppendHex(shown, "\\U", *character, 8) : AppendHex(shown, "\\u", *character, 4);
            else
                shown += text.substr(start, at - start);
        }
    }
    return shown;
}

}  // namespace drev
