// Mode chords, the one-shot latches and the status line, blank by blank.
//   BE Shift chord, ACDF Symbols chord, ABCDEF all-six chord,
//   ABCDF Ctrl chord, ABCEF Alt chord.
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <ostream>

namespace drev::testing {
namespace {

// The width of a cleared item depends on how it was cleared, so the exact number of blanks is part
// of what these tests check.
const std::string B5 = Blanks(5), B6 = Blanks(6), B7 = Blanks(7), B8 = Blanks(8);

struct ModeCase {
    const char* name;
    const char* chords;          // each held one tick, then released
    std::vector<std::string> typed;
    std::string status;          // the last line printed into the indicator
    const char* tag;
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const ModeCase& testCase, std::ostream* out) { *out << testCase.name; }

class ModeChordTest : public ::testing::TestWithParam<ModeCase> {};

// Each case starts with a fresh engine. typed therefore holds what the whole row of chords typed,
// while status and tag are those left after the last chord.
TEST_P(ModeChordTest, SetsTheModeAndPrintsTheExactStatusLine) {
    const ModeCase& c = GetParam();
    EngineRig rig;
    rig.Chords(c.chords);
    EXPECT_EQ(rig.Typed(), c.typed);
    EXPECT_EQ(rig.LastStatus(), "indicator:" + c.status);
    EXPECT_EQ(rig.engine.ModeTag, c.tag);
    EXPECT_EQ(rig.recorder.printsWithoutClear, 0);
}

// The chord goes from Shift once to Caps Lock to off. The second press also types a lone Shift,
// "+", and the third types nothing. A letter uses up Shift once but leaves Caps Lock on. The
// used-up ShiftText is six blanks wide, where a letter without Shift leaves seven.
INSTANTIATE_TEST_SUITE_P(Shift, ModeChordTest, ::testing::Values(
    // " " tag " " ShiftText " " SymbolsText CapsText CtrlText AltText BrailleModeText
    ModeCase{"FirstChordALetter", "A", {"a"}, " abc " + B7 + " ", "abc"},
    ModeCase{"FirstChordShift", "BE", {}, " Abc SHIFT ", "Abc"},
    ModeCase{"ShiftThenLetter", "BE A", {"A"}, " abc " + B6 + " ", "abc"},
    ModeCase{"ShiftTwiceIsCapsLock", "BE BE", {"+"}, " ABC " + B7 + " CAPS ", "ABC"},
    ModeCase{"CapsLockKeepsCapitals", "BE BE A", {"+", "A"}, " ABC " + B7 + " CAPS ", "ABC"},
    ModeCase{"ShiftThriceIsOff", "BE BE BE", {"+"}, " abc " + B7 + " " + B5, "abc"}),
    [](const auto& test) { return std::string(test.param.name); });

// The chord goes from one-shot to locked to off. For A it swaps letters and numbers: "1" from
// letters, "a" from numbers. A one-shot that is used up leaves SymbolsText eight blanks wide, a
// third press leaves seven. Shift and Caps Lock stay as they were, and in game controls the chord
// changes nothing.
INSTANTIATE_TEST_SUITE_P(Symbols, ModeChordTest, ::testing::Values(
    ModeCase{"OneShot", "ACDF", {}, " %bc  Symbols", "%bc"},
    ModeCase{"OneShotUsedUp", "ACDF A", {"1"}, " abc " + B7 + " " + B8, "abc"},
    ModeCase{"Locked", "ACDF ACDF", {}, " %_$ " + B7 + " SYMBOLS", "%_$"},
    ModeCase{"LockedStaysAfterAChord", "ACDF ACDF A", {"1"}, " %_$ " + B7 + " SYMBOLS", "%_$"},
    ModeCase{"ThirdTimeOff", "ACDF ACDF ACDF", {}, " abc " + B7 + " " + B7, "abc"},
    ModeCase{"ThirdTimeOffInNumbers", "ABCDEF ACDF ACDF ACDF", {}, " 123 " + B7 + " " + B7, "123"},
    ModeCase{"ShiftStaysLatched", "BE ACDF", {}, " %bc SHIFT Symbols", "%bc"},
    ModeCase{"OverCapsLock", "BE BE ACDF", {"+"}, " :BC " + B7 + " SymbolsCAPS ", ":BC"},
    ModeCase{"OverCapsLockUsedUp", "BE BE ACDF A", {"+", "1"}, " ABC " + B7 + " " + B8 + "CAPS ", "ABC"},
    ModeCase{"OverNumbers", "ABCDEF ACDF", {}, " a23  Symbols", "a23"},
    ModeCase{"OverNumbersTypesALetter", "ABCDEF ACDF A", {"a"}, " 123 " + B7 + " " + B8, "123"},
    ModeCase{"OverNumbersWithShift", "ABCDEF BE ACDF", {}, " A23 SHIFT Symbols", "A23"},
    ModeCase{"ShiftAfterSymbolsOverNumbers", "ABCDEF ACDF BE", {}, " A23 SHIFT Symbols", "A23"},
    ModeCase{"CapitalOverNumbers", "ABCDEF ACDF BE A", {"A"}, " 123 " + B6 + " " + B8, "123"},
    ModeCase{"GameControlsIgnoreIt", "ABCEF ABCDEF ACDF", {}, " abc " + B7 + " GAME CONTROLS" + B5, "abc"}),
    [](const auto& test) { return std::string(test.param.name); });

// What this chord does depends on the latches: alone it toggles numbers, after Symbols once it
// brings the function keys, after Alt the game controls, after Shift it types Shift+F10. Function
// keys that are on come first: they go off, and a latched Shift is used up without typing. Locked
// Symbols stays locked while numbers toggle.
INSTANTIATE_TEST_SUITE_P(AllSix, ModeChordTest, ::testing::Values(
    ModeCase{"NumbersOn", "ABCDEF", {}, " 123  ", "123"},
    ModeCase{"NumbersOff", "ABCDEF ABCDEF", {}, " abc " + B7 + " ", "abc"},
    ModeCase{"FunctionKeysOn", "ACDF ABCDEF", {}, "  F1-F15  " + B7 + " " + B8, " F1-F15 "},
    ModeCase{"FunctionKeysOff", "ACDF ABCDEF ABCDEF", {}, " abc " + B7 + " " + B8, "abc"},
    ModeCase{"GameControlsOn", "ABCEF ABCDEF", {}, " abc " + B7 + " GAME CONTROLS" + B5, "abc"},
    ModeCase{"GameControlsOff", "ABCEF ABCDEF ABCDEF", {}, " abc " + B7 + " " + B8 + B5, "abc"},
    ModeCase{"ShiftTypesShiftF10", "BE ABCDEF", {"+{F10}"}, " abc " + B6 + " ", "abc"},
    ModeCase{"ShiftInNumbersTypesShiftF10", "ABCDEF BE ABCDEF", {"+{F10}"}, " 123 " + B6 + " ", "123"},
    ModeCase{"FunctionKeysOutrankShift", "ACDF ABCDEF BE ABCDEF", {}, " abc " + B6 + " " + B8, "abc"},
    ModeCase{"LockedSymbolsTurnNumbersOn", "ACDF ACDF ABCDEF", {}, " 123 " + B7 + " SYMBOLS", "123"},
    ModeCase{"LockedSymbolsOverNumbersTypeLetters", "ACDF ACDF ABCDEF A", {"a"}, " 123 " + B7 + " SYMBOLS", "123"},
    ModeCase{"CapsLockTagFallsOutOfStep", "BE BE ABCDEF ABCDEF A", {"+", "A"}, " abc " + B7 + " CAPS ", "abc"}),
    [](const auto& test) { return std::string(test.param.name); });

// Ctrl wraps the key first and Alt goes around it: %(^(a)). The same chord twice types the bare
// modifier. Delete is wrapped too but leaves both latched, unlike a letter. In " abc   Ctrl" the
// three blanks are the one after the tag, the one after an empty ShiftText and the one CtrlText
// begins with.
INSTANTIATE_TEST_SUITE_P(CtrlAndAlt, ModeChordTest, ::testing::Values(
    ModeCase{"CtrlLatched", "ABCDF", {}, " abc   Ctrl", "abc"},
    ModeCase{"CtrlTwiceTypesLoneCtrl", "ABCDF ABCDF", {"^"}, " abc " + B7 + " " + B5, "abc"},
    ModeCase{"CtrlUsedUpByALetter", "ABCDF A", {"^(a)"}, " abc " + B7 + " " + B6, "abc"},
    ModeCase{"AltLatched", "ABCEF", {}, " abc   Alt", "abc"},
    ModeCase{"AltTwiceTypesLoneAlt", "ABCEF ABCEF", {"%"}, " abc " + B7 + " " + Blanks(4), "abc"},
    ModeCase{"CtrlAndAltUsedUp", "ABCDF ABCEF A", {"%(^(a))"}, " abc " + B7 + " " + B6 + B5, "abc"},
    ModeCase{"CtrlAltKeptByDelete", "ABCDF ABCEF BCDEF", {"%(^({DEL}))"}, " abc   Ctrl Alt", "abc"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ModeChords, CtrlThenAllSixEntersBrailleWithABeep) {
    EngineRig rig;
    rig.Chords("ABCDF ABCDEF");
    const auto& effects = rig.recorder.effects;
    // Fatal on purpose: with fewer than two effects the index below would wrap round and read
    // outside the vector.
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[effects.size() - 2].what, "beep");
    EXPECT_EQ(effects.back().what, "indicator: Letters " + B7 + " " + B6 + " Braille Mode");
    EXPECT_EQ(rig.engine.BrailleMode, 1);
    EXPECT_EQ(rig.engine.BrailleColumn, 1);
    // Entering Braille uses up Ctrl, so its item has the six blanks of a used-up latch and not the
    // five of a second press.
    EXPECT_EQ(rig.engine.CtrlLatch, 0);
    EXPECT_EQ(rig.engine.CtrlText, B6);
}

TEST(ModeChords, StatusItemsAfterEachPath) {
    // The pointer to member picks the status item a row checks, so one loop serves them all.
    // Compare the widths by path: Ctrl used up by a letter leaves six blanks and pressed twice
    // five; for Alt it is five and four.
    struct Case { const char* chords; std::string ChordEngine::*item; std::string expected; };
    const Case cases[] = {
        {"BE A", &ChordEngine::ShiftText, B6},
        {"A", &ChordEngine::ShiftText, B7},
        {"BE BE BE", &ChordEngine::CapsText, B5},
        {"ACDF A", &ChordEngine::SymbolsText, B8},
        {"ACDF ACDF ACDF", &ChordEngine::SymbolsText, B7},
        {"ACDF ABCDEF", &ChordEngine::SymbolsText, B8},
        {"ABCEF ABCDEF ABCDEF", &ChordEngine::SymbolsText, B8},
        {"ABCDF A", &ChordEngine::CtrlText, B6},
        {"ABCDF ABCDF", &ChordEngine::CtrlText, B5},
        {"ABCEF A", &ChordEngine::AltText, B5},
        {"ABCEF ABCEF", &ChordEngine::AltText, Blanks(4)},
        {"ABCEF ABCDEF", &ChordEngine::AltText, B5},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.Chords(c.chords);
        EXPECT_EQ(rig.engine.*c.item, c.expected) << c.chords;
    }
}

TEST(ModeChords, HeldCtrlChordTogglesEveryTickAndTheIdleTickReleases) {
    EngineRig rig;
    rig.Run("ABCDF*32");
    // Ticks 16, 18 ... 32 latch Ctrl; 17, 19 ... 31 type a lone Ctrl.
    EXPECT_EQ(rig.Typed(), std::vector<std::string>(8, "^"));
    // Nine ticks latch and eight type, so the hold ends on a latching tick and Ctrl is still on
    // when the keys go up.
    EXPECT_EQ(rig.engine.CtrlLatch, 1);
    rig.Run("-");
    EXPECT_EQ(rig.engine.CtrlLatch, 0) << "the first idle tick after the long hold releases";
    EXPECT_EQ(rig.LastStatus(), "indicator: abc " + B7 + " " + B6);
}

TEST(ModeChords, LongRepeatReleasesNothing) {
    EngineRig rig;
    rig.Chords("BE ABCDF ABCEF");
    rig.Forget();
    // 31 is the first hold length at which the call keeps the latches; 30, below, is the last at
    // which it releases. The status line is printed even when nothing is released, and Forget
    // beforehand makes it the one line found.
    rig.engine.HoldTicks = 31;
    rig.engine.ReleaseOneShotLatches();
    EXPECT_EQ(rig.engine.ShiftLatch, 1);
    EXPECT_EQ(rig.engine.CtrlLatch, 1);
    EXPECT_EQ(rig.engine.AltLatch, 1);
    EXPECT_EQ(rig.engine.ModeTag, "Abc");
    EXPECT_EQ(rig.Of("indicator:"), std::vector<std::string>{" Abc SHIFT  Ctrl Alt"});

    rig.engine.HoldTicks = 30;
    rig.engine.ReleaseOneShotLatches();
    EXPECT_EQ(rig.engine.ShiftLatch, 0);
    EXPECT_EQ(rig.engine.ModeTag, "abc");
}

TEST(ModeChords, ClosedIndicatorSendsTheStatusToTheMainStrip) {
    EngineRig rig(/*indicatorShown=*/false);
    EXPECT_EQ(rig.engine.IndicatorShown, 0);
    rig.Chords("BE");
    // The text is the one the indicator would get, leading blank included; only the place it is
    // sent to differs.
    EXPECT_EQ(rig.LastStatus(), "main: Abc SHIFT ");
    EXPECT_TRUE(rig.Of("indicator:").empty());
}

TEST(IndicatorSteps, LoadAndClosePrintTheTagWithoutSymbolsText) {
    EngineRig rig;
    rig.Chords("ACDF ABCDF");  // SymbolsText "Symbols", CtrlText " Ctrl"
    rig.Forget();
    // Closing comes first because the rig starts with the indicator shown. The line then goes to
    // the main strip without the leading blank, and loading prints it in the indicator with one.
    // Symbols is latched, as the % in the tag shows, yet its word is in neither line.
    rig.engine.IndicatorCloseSteps();
    EXPECT_EQ(rig.engine.IndicatorShown, 0);
    rig.engine.IndicatorLoadSteps();
    EXPECT_EQ(rig.engine.IndicatorShown, 1);
    EXPECT_EQ(rig.recorder.effects,
              (std::vector<Effect>{{rig.tick, "main:%bc   Ctrl"}, {rig.tick, "indicator: %bc   Ctrl"}}));
    EXPECT_EQ(rig.recorder.printsWithoutClear, 0);
}

TEST(IndicatorSteps, FirstLineAtStartHoldsTheTagAndBlanksOnly) {
    SimulatedKeyboardPort port;
    Recorder recorder;
    // No rig here, so that nothing is printed before the line under test. One recorder fills three
    // places, which puts the effects into a single list in the order they happen. The start state
    // must be set before the load steps print it: the items are still empty then, not padded,
    // hence just two blanks after the tag.
    ChordEngine engine({port, recorder, recorder, recorder});
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    EXPECT_EQ(recorder.effects, (std::vector<Effect>{{0, "indicator: abc  "}}));
}

}  // namespace
}  // namespace drev::testing
