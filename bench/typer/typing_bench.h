// What the typing benchmarks share: the texts they type, the same for
// every backend, and their command line.
#pragma once

#include "engine/text/cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace drev::bench {

// 100 characters of letters, capitals, digits and punctuation, none of them
// reserved in the key-string notation.
inline constexpr const char* HundredCharacters =
    "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? "
    "Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @";

// 35 characters, all but the blank Latin-1 symbols a US layout lacks (UTF-8).
inline constexpr const char* LatinSymbols = "½¥£¤§´¨üåäöÜÅÄÖ¡¿ ½¥£¤§´¨üåäöÜÅÄÖ¡¿";

// The characters of a UTF-8 text, one string each.
inline std::vector<std::string> Utf8Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (char c : text) {
        if ((c & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
        characters.back() += c;
    }
    return characters;
}

// How many of the expected characters arrived in order (the longest common
// subsequence): a lost character costs one, not all that follow it.
inline std::size_t InOrder(const std::vector<std::string>& expected, const std::vector<std::string>& typed) {
    std::vector<std::size_t> row(typed.size() + 1, 0), previous = row;
    for (const std::string& e : expected) {
        for (std::size_t j = 1; j <= typed.size(); ++j)
            row[j] = e == typed[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], row[j - 1]);
        previous = row;
    }
    return previous[typed.size()];
}

// How many of one text's characters arrived in order, where two typers'
// texts of different characters arrived interleaved: the others' are left
// out first.
inline std::size_t OwnInOrder(const std::string& text, const std::vector<std::string>& typed) {
    const std::vector<std::string> own = Utf8Characters(text);
    std::vector<std::string> mine;
    for (const std::string& c : typed)
        if (std::find(own.begin(), own.end(), c) != own.end()) mine.push_back(c);
    return InOrder(own, mine);
}

// Letters of the Basic Multilingual Plane, none of them in Windows-1252 nor
// reserved in the notation: Latin Extended-A, Greek, Cyrillic, Hebrew,
// Hiragana, CJK ideographs, Hangul.
inline std::vector<std::string> BmpLetters() {
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x0100, 0x017F}, {0x0391, 0x03A1}, {0x03A3, 0x03C9}, {0x0410, 0x044F}, {0x05D0, 0x05EA},
        {0x3041, 0x3096}, {0x4E00, 0x4FFF}, {0xAC00, 0xAD00},
    };
    std::vector<std::string> letters;
    for (const auto& [first, last] : blocks)
        for (char32_t c = first; c <= last; ++c) {
            std::string letter;
            AppendUtf8(letter, c);
            letters.push_back(letter);
        }
    return letters;
}

// `count` letters of `pool` at random (seeded: the same every run), with
// repeats, or all different.
inline std::string RandomLetters(std::vector<std::string> pool, std::size_t count, unsigned seed, bool allDifferent) {
    std::mt19937 random(seed);
    std::shuffle(pool.begin(), pool.end(), random);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += allDifferent ? pool[i % pool.size()] : pool[random() % pool.size()];
    return text;
}

//   NAME [--drev-type PATH] [--runs N]
struct TypingBenchArguments {
    std::string drevType;
    int runs = 15;
};

// nullopt after printing the usage, for a command line it does not know.
inline std::optional<TypingBenchArguments> ParseTypingBenchArguments(int argc, char** argv, const char* name,
                                                                     const char* drevType) {
    TypingBenchArguments arguments{drevType};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--drev-type") && i + 1 < argc) arguments.drevType = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) arguments.runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--drev-type PATH] [--runs N]\n", name);
            return std::nullopt;
        }
    }
    return arguments;
}

}  // namespace drev::bench
