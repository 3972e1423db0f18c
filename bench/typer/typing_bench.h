// What the typing benchmarks share: the texts they type, the same for
// every backend, and their command line.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace drev::bench {

// 100 characters of letters, capitals, digits and punctuation, none of them
// reserved in the key-string notation.
inline constexpr const char* HundredCharacters =
    "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? "
    "Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @";

// 35 characters, all but the blank Latin-1 symbols a US layout lacks (UTF-8).
inline constexpr const char* LatinSymbols = "½¥£¤§´¨üåäöÜÅÄÖ¡¿ ½¥£¤§´¨üåäöÜÅÄÖ¡¿";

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
