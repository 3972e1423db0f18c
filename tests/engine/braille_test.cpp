// Braille entry: the six keys as the six dots of a cell (A dot 1 ... F dot 6).
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <ostream>

namespace drev::testing {
namespace {

// The Braille status line after entry: tag, ShiftText of 7 blanks, CtrlText
// of 6 blanks, no SymbolsText.
std::string BrailleLine(const std::string& tag) {
    // The leading blank is part of the line: the tests put "indicator:" or "main:" straight in
    // front of it.
    return " " + tag + " " + Blanks(7) + " " + Blanks(6) + " Braille Mode";
}

// Starts each test already in Braille mode. Another entry string sets up other modes first, but
// has to end with the two entry chords.
class BrailleRig : public EngineRig {
public:
    explicit BrailleRig(bool indicatorShown = true, const char* entry = "ABCDF ABCDEF")
        : EngineRig(indicatorShown) {
        Chords(entry);  // Ctrl chord, then the all-six chord
        // Must come after the entry chords, so that Typed, LastStatus and the beeps hold only what
        // the test itself causes.
        Forget();
    }
};

// One expected string for each chord that types: the empty cell still counts, as "", while a
// capital sign adds no string. Tag and column are those left after the last chord and go in pairs:
// Letters 1, Capitals 2, Numbers 3.
struct BrailleCase {
    const char* name;
    const char* cells;
    std::vector<std::string> typed;
    const char* tag;
    Int16 column;
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const BrailleCase& testCase, std::ostream* out) { *out << testCase.name; }

class BrailleTest : public ::testing::TestWithParam<BrailleCase> {};

TEST_P(BrailleTest, TypesTheCellsAndShowsTheBrailleLine) {
    const BrailleCase& c = GetParam();
    BrailleRig rig;
    rig.Chords(c.cells);
    EXPECT_EQ(rig.Typed(), c.typed);
    EXPECT_EQ(rig.engine.ModeTag, c.tag);
    EXPECT_EQ(rig.engine.BrailleColumn, c.column);
    EXPECT_EQ(rig.engine.BrailleMode, 1);
    EXPECT_EQ(rig.LastStatus(), "indicator:" + BrailleLine(c.tag));
    EXPECT_TRUE(rig.Of("beep").empty());
}

// The column picks what a cell types: A is "a" in column 1, "A" in 2 and "1" in 3. In "CDEF F A A"
// the number sign sets 3, F sets 2, and the capital then falls back to 1, not 3, so the last A is
// "a". The names become test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Cells, BrailleTest, ::testing::Values(
    BrailleCase{"Letter", "AB", {"b"}, "Letters", 1},
    BrailleCase{"AllSixInLetters", "ABCDEF", {" for "}, "Letters", 1},
    BrailleCase{"EmptyCellTypesNothing", "C", {""}, "Letters", 1},
    BrailleCase{"ModeChordCodesAreCells", "BE ACDF ABCDF ABCEF", {":", "x", " and ", " of "}, "Letters", 1},
    BrailleCase{"CapitalSignPending", "F", {}, "Capitals", 2},
    BrailleCase{"CapitalSignMakesOneCapital", "F A A", {"A", "a"}, "Letters", 1},
    BrailleCase{"SecondCapitalSignChangesNothing", "F F A A", {"A", "a"}, "Letters", 1},
    BrailleCase{"CapitalAllSix", "F ABCDEF", {" FOR "}, "Letters", 1},
    BrailleCase{"QuestionMarkOrApostrophe", "BCF F BCF", {"?", "'"}, "Letters", 1},
    BrailleCase{"OpeningOrClosingParenthesis", "BCEF F BCEF", {"{(}", "{)}"}, "Letters", 1},
    BrailleCase{"NumberSign", "CDEF", {"#"}, "Numbers", 3},
    BrailleCase{"Digits", "CDEF A BDE", {"#", "1", "0"}, "Numbers", 3},
    BrailleCase{"LetterOnlyCellInNumbers", "CDEF AC", {"#", ""}, "Numbers", 3},
    BrailleCase{"BackspaceKeepsNumbers", "CDEF DE A", {"#", "{BS}", "1"}, "Numbers", 3},
    BrailleCase{"SpaceEndsNumbers", "CDEF A DEF A", {"#", "1", " ", "a"}, "Letters", 1},
    BrailleCase{"EnterEndsNumbers", "CDEF CDE A", {"#", "{ENTER}", "a"}, "Letters", 1},
    BrailleCase{"LetterSignEndsNumbers", "CDEF EF A", {"#", "a"}, "Letters", 1},
    BrailleCase{"CapitalSignInNumbers", "CDEF F A A", {"#", "A", "a"}, "Letters", 1},
    BrailleCase{"NumberSignOverridesCapital", "F CDEF A", {"#", "1"}, "Numbers", 3},
    BrailleCase{"LetterSignOverridesCapital", "F EF A", {"a"}, "Letters", 1}),
    [](const auto& test) { return std::string(test.param.name); });

// The same chord without a number sign just before it is a cell and types " for ".
TEST(Braille, NumberSignThenAllSixLeavesWithABeep) {
    BrailleRig rig;
    rig.Chords("CDEF ABCDEF");
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"#"});
    const auto& effects = rig.recorder.effects;
    // Stops here on a short list, as the unsigned size() - 2 below would wrap round.
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[effects.size() - 2].what, "beep");
    // The ordinary line, with SymbolsText (still empty here).
    EXPECT_EQ(effects.back().what, "indicator: abc " + Blanks(7) + " " + Blanks(6) + Blanks(11));
    EXPECT_EQ(rig.engine.BrailleMode, 0);
    EXPECT_EQ(rig.engine.NumbersState, 0);
    EXPECT_EQ(rig.engine.BrailleColumn, 3) << "kept until Braille mode is entered again";
    EXPECT_EQ(rig.engine.BrailleModeText, Blanks(11));
    // Column 3 is still set, and in Braille mode this chord would type "1" from it.
    rig.Chords("A");
    EXPECT_EQ(rig.Typed().back(), "a") << "the layout again";
}

TEST(Braille, EntryLeavesNumbersOnWithoutEffectAndLeavingTurnsThemOff) {
    // The first all-six chord has no Ctrl chord before it, so it turns numbers on instead of
    // entering Braille mode.
    BrailleRig rig(true, "ABCDEF ABCDF ABCDEF");
    EXPECT_EQ(rig.engine.BrailleMode, 1);
    EXPECT_EQ(rig.engine.NumbersState, 1);
    // A types "a", not "1": the cells go by BrailleColumn, not by NumbersState.
    rig.Chords("A CDEF ABCDEF");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"a", "#"}));
    EXPECT_EQ(rig.engine.NumbersState, 0);
    EXPECT_EQ(rig.engine.ModeTag, "abc");
}

TEST(Braille, HeldCapitalSignStaysACapitalSign) {
    BrailleRig rig;
    // 17 ticks are enough for the hold to act twice, and a second capital sign must not cancel the
    // first.
    rig.Run("F*17 - A -");
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"A"});
}

TEST(Braille, StepsOutsideBrailleEntryPrintTheOrdinaryLine) {
    // One-shot Symbols before entry leaves SymbolsText at 8 blanks, which
    // only the ordinary line shows.
    BrailleRig rig(true, "ACDF ABCDF ABCDEF");
    // The 8 blanks stand between the ShiftText and the 6 blanks of CtrlText, where BrailleLine has
    // nothing.
    const std::string ordinary = " Letters " + Blanks(7) + " " + Blanks(8) + Blanks(6) + " Braille Mode";
    // Run rather than Chords, because the keys must stay down from one check to the next. At 16
    // ticks the held chord types its "b" without being let go.
    rig.Run("AB*16");
    EXPECT_EQ(rig.LastStatus(), "indicator:" + BrailleLine("Letters")) << "a repeat is a Braille chord";
    rig.Run("A");
    EXPECT_EQ(rig.LastStatus(), "indicator:" + ordinary) << "end of the repeat";
    // Letting go of the A left over from AB must not type an "a".
    rig.Run("A -");
    EXPECT_EQ(rig.LastStatus(), "indicator:" + ordinary) << "the rest dropped";
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"b"});
}

TEST(Braille, OneTickGapsNeverAddUpToARepeat) {
    BrailleRig rig;
    // The holds come to 35 ticks, but each is under the 16 that start a repeat, AB by just one. A
    // count carried over a gap would type something twice.
    rig.Run("A*10 - B*10 - AB*15 -");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"a", ",", "b"}));
}

TEST(Braille, ClosedIndicatorSendsTheBrailleLineToTheMainStrip) {
    BrailleRig rig(/*indicatorShown=*/false);
    rig.Chords("AB");
    EXPECT_EQ(rig.LastStatus(), "main:" + BrailleLine("Letters"));
    // The line moves to the main strip; it is not sent to both.
    EXPECT_TRUE(rig.Of("indicator:").empty());
}

}  // namespace
}  // namespace drev::testing
