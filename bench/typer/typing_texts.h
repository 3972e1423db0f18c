// The texts the typing benchmarks type, the same for every backend.
#pragma once

namespace drev::bench {

// 100 characters of letters, capitals, digits and punctuation, none of them
// reserved in the key-string notation.
inline constexpr const char* HundredCharacters =
    "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? "
    "Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @";

// 35 characters, all but the blank Latin-1 symbols a US layout lacks (UTF-8).
inline constexpr const char* LatinSymbols = "½¥£¤§´¨üåäöÜÅÄÖ¡¿ ½¥£¤§´¨üåäöÜÅÄÖ¡¿";

}  // namespace drev::bench
