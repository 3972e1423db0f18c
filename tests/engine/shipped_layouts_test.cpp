// The shipped layouts: each types its language's letters and capitals, and
// the English letters where they always are.
#include "tests/engine/engine_rig.h"
#include "engine/text/cp1252.h"
#include "platform/layouts/layout_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace drev::testing {
namespace {

struct ShippedCase {
    const char* file;
    const char* chords;  // EngineRig::Chords
    std::vector<std::string> typed;  // UTF-8
};

void PrintTo(const ShippedCase& c, std::ostream* out) { *out << c.file; }

// The engine hands over Windows-1252 what Windows-1252 has, UTF-8 the rest;
// a single letter of Windows-1252 beyond ASCII is never well-formed UTF-8.
std::string Utf8(const std::string& keyString) {
    std::size_t at = 0;
    while (DecodeUtf8(keyString, at)) {}
    return at == keyString.size() ? keyString : Cp1252ToUtf8(keyString);
}

class ShippedLayouts : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedLayouts, TypeTheirLanguagesLetters) {
    const ShippedCase& c = GetParam();
    LoadedLayout loaded = LoadLayoutFile(std::string(DREV_SOURCE_DIR "/layouts/") + c.file);
    ASSERT_TRUE(loaded.error.empty()) << loaded.error;
    UseLayout(loaded.layout);
    EngineRig rig;
    rig.Chords(c.chords);
    UseLayout(nullptr);
    std::vector<std::string> typed;
    for (const std::string& keyString : rig.Typed()) typed.push_back(Utf8(keyString));
    EXPECT_EQ(typed, c.typed);
}

// Each: the language's letters, a capital through Shift once, and English
// letters around them.
INSTANTIATE_TEST_SUITE_P(Files, ShippedLayouts, ::testing::Values(
    ShippedCase{"german.layout", "A AC ACE ACF ACD BE ACD BE AC CDF ABCDEF BCD",
                {"a", "ü", "ä", "ö", "ß", "ẞ", "Ü", "z", "€"}},
    ShippedCase{"french.layout", "AC ACE ACD ACF ACDE ABEF BCDF BCDE ACEF BE AC BE ACF B",
                {"é", "à", "è", "ç", "ê", "ù", "î", "ô", "û", "É", "Ç", "b"}},
    ShippedCase{"spanish.layout", "AC ACE ACD ACF BCDF ACDE ACEF BE BCDF CD BCDE",
                {"ó", "í", "á", "é", "ñ", "ú", "ü", "Ñ", "!", "/"}},
    ShippedCase{"nordic.layout", "ACD ACE ACF AC ACEF ACDE BE AC BE ACEF BE ACD BCDE",
                {"å", "ä", "ö", "æ", "ø", "ü", "Æ", "Ø", "Å", "/"}},
    ShippedCase{"polish.layout", "AC ACE ACD ACF ACEF BCDE ABEF BCDF ACDE BE AC BE ACEF A",
                {"ł", "ę", "ą", "ó", "ż", "ś", "ć", "ń", "ź", "Ł", "Ż", "a"}}),
    [](const auto& test) {
        std::string name = test.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace drev::testing
