// What the typing test counts: one per chord of the letter and punctuation
// rows and the space, whatever the cell holds; nothing else.
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>
#include <ostream>

namespace drev::testing {
namespace {

struct CountCase {
    const char* name;
    const char* before;  // chords before the minute starts
    const char* trace;   // ticks during the minute
    Int16 counted;
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const CountCase& testCase, std::ostream* out) { *out << testCase.name; }

class TypingCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(TypingCountTest, CountsTypedCharacters) {
    const CountCase& c = GetParam();
    EngineRig rig;
    rig.Chords(c.before);
    rig.engine.TypingTestOn = 1;
    rig.engine.TypedCount = 0;
    rig.Run(c.trace);
    EXPECT_EQ(rig.engine.TypedCount, c.counted);
}

INSTANTIATE_TEST_SUITE_P(Rows, TypingCountTest, ::testing::Values(
    CountCase{"Letters", "", "A - CEF - ACF -", 3},
    CountCase{"Punctuation", "", "BF - BD -", 2},
    CountCase{"Space", "", "DEF -", 1},
    CountCase{"SpecialCharacters", "", "ABEF - ACDE -", 0},
    CountCase{"NavigationAndEditing", "", "ABC - AD - ABDEF - ACDEF - ADEF -", 0},
    CountCase{"Controls", "", "ABCDE - BCDEF - ABDF -", 0},
    CountCase{"ModeChords", "", "BE - BE - BE - ABCDF - ABCDF -", 0},
    CountCase{"NumbersAndSymbolsCount", "ABCDEF", "A - ACDF - BF -", 2},
    CountCase{"FunctionKeyCounts", "ACDF ABCDEF", "A -", 1},
    CountCase{"EmptyCellCounts", "ACDF ABCDEF", "EF - DEF -", 2},
    CountCase{"WrappedCountsOnce", "ABCDF ABCEF", "A -", 1},
    CountCase{"SelectionDoesNotCount", "BE", "ADEF - AD -", 0},
    CountCase{"EachRepeatCounts", "", "A*18 -", 3},
    CountCase{"BrailleNeverCounts", "ABCDF ABCDEF", "A - AB - DEF - BF -", 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TypingCount, NothingCountsWhileTheTestIsOff) {
    EngineRig rig;
    rig.Run("A - BF - DEF -");
    EXPECT_EQ(rig.engine.TypedCount, 0);
}

}  // namespace
}  // namespace drev::testing
