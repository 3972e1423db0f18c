// Long random texts for the Wayland typing tests and benchmark.
#pragma once

#include "engine/text/cp1252.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>
#include <string>
#include <string_view>

namespace drev::test {

// A random text of `count` printable Windows-1252 characters, as UTF-8,
// and the key-string that types it (the notation's own characters braced).
struct LongText {
    std::string utf8, keyString;
};
inline LongText RandomCp1252Text(std::size_t count, unsigned seed) {
    std::string characters;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        if (byte != 0x7F && Cp1252ToUnicode(static_cast<unsigned char>(byte)) &&
            (byte >= 0xA0 || byte < 0x80 || *Cp1252ToUnicode(static_cast<unsigned char>(byte)) > 0xFF))
            characters += static_cast<char>(byte);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string text, keyString;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = characters[pick(random)];
        text += c;
        const bool special = std::string_view("{}~^%+()[]").find(c) != std::string_view::npos;
        keyString += special ? std::string{'{', c, '}'} : std::string(1, c);
    }
    return {Cp1252ToUtf8(text), Cp1252ToUtf8(keyString)};
}

// `count` CJK ideographs (U+4E00 to U+9FFF) in random order, as UTF-8:
// all different, or drawn with repeats as long CJK text is. None is
// reserved in the notation, so the text is its own key-string.
inline std::string RandomCjkText(std::size_t count, unsigned seed, bool allDifferent) {
    std::mt19937 random(seed);
    std::vector<char32_t> letters;
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) letters.push_back(c);
    std::shuffle(letters.begin(), letters.end(), random);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) AppendUtf8(text, allDifferent ? letters[i % letters.size()] : letters[pick(random)]);
    return text;
}

}  // namespace drev::test
