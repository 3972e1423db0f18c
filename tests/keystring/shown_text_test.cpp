// Text from outside, as messages show it, and the UTF-8 decoder beneath.
#include "engine/text/cp1252.h"
#include "engine/text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace drev {
namespace {

// Runs a table of byte strings through ShownText and compares each result with the exact expected
// line, then steps DecodeUtf8 by hand through one string. The input is a std::string because one
// case holds a NUL byte and passes its length, 14, which a plain C string would cut at three.
struct ShownCase {
    std::string text;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; escaping keeps
// control bytes out of the test output.
void PrintTo(const ShownCase& c, std::ostream* out) { *out << (c.text.empty() ? "(empty)" : ShownText(c.text)); }

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, IsOneLineOfPlainText) {
    EXPECT_EQ(ShownText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ShownTextTest, testing::Values(
    ShownCase{"plain ASCII, 'quoted'", "plain ASCII, 'quoted'"},
    ShownCase{"ü½€ and 漢字 🎹", "ü½€ and 漢字 🎹"},
    ShownCase{"two\nlines\r\tand tab", "two\\nlines\\r\\tand tab"},
    ShownCase{"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
    ShownCase{std::string("nul\0bell\a del\x7F", 14), "nul\\x00bell\\x07 del\\x7F"},
    ShownCase{"C1: \xC2\x85 \xC2\x9B", "C1: \\u0085 \\u009B"},       // NEL and CSI as characters
    ShownCase{"\u202Egnp.exe", "\\u202Egnp.exe"},                     // right-to-left override
    ShownCase{"\u200Fmark \u2066isolate\u2069 \u061C", "\\u200Fmark \\u2066isolate\\u2069 \\u061C"},
    ShownCase{"\uFEFFbom zero\u200Bwidth soft\u00ADhyphen", "\\uFEFFbom zero\\u200Bwidth soft\\u00ADhyphen"},
    ShownCase{"line\u2028para\u2029", "line\\u2028para\\u2029"},
    ShownCase{"tag \U000E0041", "tag \\U000E0041"},
    ShownCase{"kept: \u200A hair space, \u05D0 alef", "kept: \u200A hair space, \u05D0 alef"},
    ShownCase{"a\x80", "a\\x80"},                                      // a stray continuation byte
    ShownCase{"\xFF\xFE", "\\xFF\\xFE"},
    ShownCase{"cut \xE2\x82", "cut \\xE2\\x82"},                       // a sequence cut short
    ShownCase{"\xC0\xAF overlong", "\\xC0\\xAF overlong"},
    ShownCase{"\xED\xA0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
    ShownCase{"C:\\path\\x41", "C:\\\\path\\\\x41"},                   // a backslash is doubled
    ShownCase{"", ""}));

TEST(DecodeUtf8, StepsOverWholeCharactersAndStopsAtFaults) {
    // Characters of 1, 2, 3 and 4 bytes fill offsets 0 to 9, so the stray 0x80 sits at 10.
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xB9\x80";
    std::size_t at = 0;
    EXPECT_EQ(DecodeUtf8(text, at), U'a');
    EXPECT_EQ(DecodeUtf8(text, at), U'ü');
    EXPECT_EQ(DecodeUtf8(text, at), U'€');
    EXPECT_EQ(DecodeUtf8(text, at), U'\U0001F3B9');
    EXPECT_EQ(at, 10u);
    EXPECT_EQ(DecodeUtf8(text, at), std::nullopt) << "the stray byte at the end";
    EXPECT_EQ(at, 10u) << "a fault leaves the position alone";
    // The end gives nullopt just as a fault does; only comparing the position with the size tells
    // them apart.
    at = text.size();
    EXPECT_EQ(DecodeUtf8(text, at), std::nullopt) << "the end of the text";
}

}  // namespace
}  // namespace drev
