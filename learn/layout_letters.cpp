/*
 * Collects the non-ASCII characters that single chords type from the letters column of the layout
 * in use, then sorts them by a language's frequency order. Cell texts go through the key-string
 * reader, so braces and named keys are judged by the actions they produce, not by their spelling.
 */
#include "learn/layout_letters.h"

#include "engine/layout/chord_layout.h"
#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <algorithm>
#include <string_view>

namespace drev::learn {
namespace {

// The letters beyond English of each language, most frequent first, from
// counts of running text.
struct LanguageOrder {
    std::string_view language;
    std::string_view letters;  // UTF-8
};
constexpr LanguageOrder Orders[] = {
    {"de", "üäßöéè"},
    {"fr", "éàèêçûùâîôœëïüÿæ"},
    {"es", "óíáéñúü"},
    {"da", "åøæéü"},
    {"nb", "åøæéü"},
    {"no", "åøæéü"},
    {"sv", "äåöéü"},
    {"pl", "łęąóżśćńź"},
};

std::u32string Decoded(std::string_view utf8) {
    std::u32string text;
    // Stops at the end or at the first malformed sequence, keeping what came before.
    std::size_t at = 0;
    while (const std::optional<char32_t> c = DecodeUtf8(utf8, at)) text += *c;
    return text;
}

// The one character a key-string types, if it types one and nothing else.
std::optional<char32_t> OnlyCharacter(const std::string& utf8KeyString) {
    const ReadResult read = ReadUnicodeKeyString(utf8KeyString);
    // The size test comes first, so front() is never called on an empty list.
    if (read.actions.size() != 1 || read.actions.front().kind != KeyAction::Kind::TypeChar) return std::nullopt;
    return read.actions.front().character;
}

}  // namespace

std::vector<std::string> LayoutLetters() {
    const ChordLayout* layout = LayoutInUse();
    if (layout == nullptr) return {};
    std::u32string letters;
    // The letter rows' letters, and what the layout itself put elsewhere.
    constexpr int LastLetterRow = 30;
    for (int row = 1; row < ShiftChordRow; ++row) {
        if (row > LastLetterRow && !LayoutChangesCell(row, LettersColumn)) continue;
        // A letter found on several rows is kept once, at its first row.
        if (const std::optional<char32_t> c = OnlyCharacter(LayoutCellText(row, LettersColumn));
            c && *c > 0x7F && letters.find(*c) == std::u32string::npos)
            letters += *c;
    }
    std::u32string order;
    // Without a known language the order stays empty, every rank is 0 and the stable sort keeps
    // row order.
    for (const LanguageOrder& known : Orders)
        if (known.language == layout->language) order = Decoded(known.letters);
    // A letter not in the order ranks just past its end. With "de", ü ranks 0, é 4 and ñ 6, so ñ,
    // é, ü sort to ü, é, ñ.
    const auto rank = [&order](char32_t c) { return std::min(order.find(c), order.size()); };
    std::stable_sort(letters.begin(), letters.end(), [&](char32_t a, char32_t b) { return rank(a) < rank(b); });
    std::vector<std::string> keyStrings;
    for (char32_t c : letters) {
        std::string keyString;
        AppendUtf8(keyString, c);
        keyStrings.push_back(keyString);
    }
    return keyStrings;
}

}  // namespace drev::learn
