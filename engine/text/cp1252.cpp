#include "engine/text/cp1252.h"

#include <array>
#include <cstdio>

namespace drev {
namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five undefined bytes.
constexpr std::array<char32_t, 32> HighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string HexByte(unsigned char byte) {
    constexpr char Digits[] = "0123456789ABCDEF";
    return {'0', 'x', Digits[byte >> 4], Digits[byte & 0xF]};
}

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;  // bytes of the character
    char32_t cp = 0;
    if (lead < 0x80) { ++at; return lead; }
    if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; }
    else return std::nullopt;
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[at + k]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;  // overlong, out of range or a surrogate
    at += length;
    return cp;
}

std::string Utf8Fault(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if ((lead & 0xC0) == 0x80) return "byte " + HexByte(lead) + " continues a UTF-8 character that never began";
    std::size_t length = 0;  // bytes of the character
    if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0) length = 4;
    else return "byte " + HexByte(lead) + " is never part of UTF-8";
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return "the UTF-8 character that byte " + HexByte(lead) + " begins is cut short";
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return CodePointName(cp) + " is a surrogate, not a character";
    if (cp > 0x10FFFF) return "the UTF-8 bytes stand for a number past U+10FFFF, which is no character";
    return "the UTF-8 bytes write " + CodePointName(cp) + " in more bytes than it takes (an overlong form)";
}

std::string CodePointName(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> Cp1252ToUnicode(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char32_t cp = HighControlRange[byte - 0x80];
    if (cp == 0) return std::nullopt;
    return cp;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    for (std::size_t k = 0; k < HighControlRange.size(); ++k)
        if (HighControlRange[k] != 0 && HighControlRange[k] == codePoint)
            return static_cast<unsigned char>(0x80 + k);
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // An undefined byte cannot come from the engine's tables; show it as
        // the replacement character rather than dropping it silently.
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)).value_or(0xFFFD));
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8, std::size_t* errorIndex) {
    std::string out;
    std::size_t i = 0;
    std::size_t index = 0;
    while (i < utf8.size()) {
        const auto cp = DecodeUtf8(utf8, i);
        const auto byte = cp ? UnicodeToCp1252(*cp) : std::nullopt;
        if (!byte) {
            if (errorIndex) *errorIndex = index;
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
        ++index;
    }
    return out;
}

}  // namespace drev
