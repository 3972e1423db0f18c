// Chord interpretation: the column each mode selects, the groups of rows,
// the Ctrl and Alt wrapping, and which chords use up the one-shot latches.
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <vector>
#include <ostream>

namespace drev::testing {
namespace {

// The mode states before the chord, set directly.
struct Modes {
    // Zero leaves a mode off, so a case names just what it turns on. Designated initialisers must
    // follow the order of declaration: moving a field here stops cases such as {.symbols = 1,
    // .numbers = 1, .shiftLatch = 1} from compiling.
    Int16 functionKeys = 0;  // FunctionKeyMode
    // 1 lasts for one chord that uses the latches up; 2 (locked) and 3 (game controls) stay set
    // whatever is typed here.
    Int16 symbols = 0;       // SymbolsState
    Int16 numbers = 0;       // NumbersState
    Int16 shiftLatch = 0;
    Int16 capsLock = 0;      // ShiftState
    Int16 ctrl = 0;
    Int16 alt = 0;
};

// What the chord does to the Shift, Ctrl and Alt latches and to symbols state 1: they all drop to
// 0, or they all stay as they were set. A case that starts with every one of them at 0 expects the
// same under both values.
enum class Latches { UsedUp, Kept };

struct InterpretCase {
    // Becomes part of the googletest name, so it must be unique within its suite and made of
    // letters and digits.
    const char* name;
    Modes modes;
    const char* chord;
    // The whole key-string, with its Ctrl and Alt wrapping. "" still expects one call of the
    // typer, with an empty string. Octal escapes stand for single Windows-1252 bytes.
    const char* typed;
    Int16 column;       // LayoutColumn afterwards
    Latches latches;
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const InterpretCase& testCase, std::ostream* out) { *out << testCase.name; }

class InterpretTest : public ::testing::TestWithParam<InterpretCase> {};

// Sets the modes, plays one chord, then checks the text, the column and what is left of each mode.
// Checking the column as well tells apart cells with the same text: the full stop is "." in
// columns 1, 2, 3 and 5.
TEST_P(InterpretTest, TypesTheCellOfTheChosenColumn) {
    const InterpretCase& c = GetParam();
    EngineRig rig;
    ChordEngine& e = rig.engine;
    // The rig's constructor has already put the engine in its start state, so these values are not
    // overwritten before the chord is played.
    e.FunctionKeyMode = c.modes.functionKeys;
    e.SymbolsState = c.modes.symbols;
    e.NumbersState = c.modes.numbers;
    e.ShiftLatch = c.modes.shiftLatch;
    e.ShiftState = c.modes.capsLock;
    e.CtrlLatch = c.modes.ctrl;
    e.AltLatch = c.modes.alt;

    // Holds the chord for one tick and adds a tick with no keys, because a chord this short is
    // typed at its release.
    rig.Chords(c.chord);

    // Comparing with a list of one also fails if the chord types nothing or types twice.
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{c.typed});
    EXPECT_EQ(e.LayoutColumn, c.column);
    const bool kept = c.latches == Latches::Kept;
    EXPECT_EQ(e.ShiftLatch, kept ? c.modes.shiftLatch : 0) << "Shift latch";
    EXPECT_EQ(e.CtrlLatch, kept ? c.modes.ctrl : 0) << "Ctrl latch";
    EXPECT_EQ(e.AltLatch, kept ? c.modes.alt : 0) << "Alt latch";
    // Only state 1 can be used up. For a chord that uses the latches up, 1 becomes 0 while 2 and 3
    // are expected unchanged; for a chord that keeps them, 1 stays 1 too.
    EXPECT_EQ(e.SymbolsState, kept || c.modes.symbols != 1 ? c.modes.symbols : 0) << "Symbols";
    // Locked modes are never touched by a typed chord.
    EXPECT_EQ(e.ShiftState, c.modes.capsLock);
    EXPECT_EQ(e.NumbersState, c.modes.numbers);
    EXPECT_EQ(e.FunctionKeyMode, c.modes.functionKeys);
}

constexpr Modes Plain{};
constexpr Modes Shift{.shiftLatch = 1};
constexpr Modes Caps{.capsLock = 2};
constexpr Modes Numbers{.numbers = 1};
constexpr Modes OneShotSymbols{.symbols = 1};
constexpr Modes LockedSymbols{.symbols = 2};
constexpr Modes Game{.symbols = 3};
constexpr Modes FunctionKeys{.functionKeys = 2};
constexpr Modes Ctrl{.ctrl = 1};
constexpr Modes CtrlAlt{.ctrl = 1, .alt = 1};

constexpr auto U = Latches::UsedUp;
constexpr auto K = Latches::Kept;

// On these rows function keys give column 5 before numbers and Shift are looked at, and game
// controls give column 4. Symbols or numbers alone give column 3, but both together cancel out and
// go back to letters: column 1, or 2 with the Shift latch. Caps lock does not count there, so
// symbols 2, numbers 1 and capsLock 2 type "a" from column 1.
INSTANTIATE_TEST_SUITE_P(Columns, InterpretTest, ::testing::Values(
    InterpretCase{"LetterPlain", Plain, "A", "a", 1, U},
    InterpretCase{"SpacePlain", Plain, "DEF", " ", 1, U},
    InterpretCase{"BackspacePlain", Plain, "ABC", "{BS}", 1, U},
    InterpretCase{"LetterShiftLatched", Shift, "A", "A", 2, U},
    InterpretCase{"LetterCapsLock", Caps, "A", "A", 2, U},
    InterpretCase{"LetterNumbers", Numbers, "A", "1", 3, U},
    InterpretCase{"LetterNumbersBeatShift", {.numbers = 1, .shiftLatch = 1}, "A", "1", 3, U},
    InterpretCase{"CurrencyRowTypesPlainE", Numbers, "BCD", "e", 3, U},
    InterpretCase{"LetterOneShotSymbols", OneShotSymbols, "A", "1", 3, U},
    InterpretCase{"LetterLockedSymbols", LockedSymbols, "CEF", "@", 3, U},
    InterpretCase{"SymbolsOverNumbersGiveLetters", {.symbols = 1, .numbers = 1}, "A", "a", 1, U},
    InterpretCase{"SymbolsOverNumbersWithShift", {.symbols = 1, .numbers = 1, .shiftLatch = 1}, "A", "A", 2, U},
    InterpretCase{"SymbolsOverNumbersIgnoreCapsLock", {.symbols = 2, .numbers = 1, .capsLock = 2}, "A", "a", 1, U},
    InterpretCase{"GameControlArrows", Game, "A", "{LEFT}{UP}", 4, U},
    InterpretCase{"GameControlsDigitRow", Game, "BDE", "8", 4, U},
    InterpretCase{"GameControlsTwoStepArrow", Game, "ABDE", "{UP}{UP}", 4, U},
    InterpretCase{"GameControlsOutrankShift", {.symbols = 3, .shiftLatch = 1}, "A", "{LEFT}{UP}", 4, U},
    InterpretCase{"FunctionKeyF1", FunctionKeys, "A", "{F1}", 5, U},
    InterpretCase{"FunctionKeyF10OnDE", FunctionKeys, "DE", "{F10}", 5, U},
    InterpretCase{"FunctionKeyF7OnADE", FunctionKeys, "ADE", "{F7}", 5, U},
    InterpretCase{"FunctionKeysOutrankAll", {.functionKeys = 2, .numbers = 1, .shiftLatch = 1}, "CDF", "{PRTSC}", 5, U},
    InterpretCase{"FunctionKeyEmptyCell", FunctionKeys, "EF", "", 5, U},
    InterpretCase{"FunctionKeySpaceIsEmpty", FunctionKeys, "DEF", "", 5, U}),
    [](const auto& test) { return std::string(test.param.name); });

// Here any symbols state selects column 4, where a letter row would give column 3 for states 1 and
// 2. It wins over numbers and over function keys too: functionKeys 2 with symbols 1 gives 4, not
// 5.
INSTANTIATE_TEST_SUITE_P(Punctuation, InterpretTest, ::testing::Values(
    InterpretCase{"FullStopPlain", Plain, "BF", ".", 1, U},
    InterpretCase{"FullStopShift", Shift, "BF", ".", 2, U},
    InterpretCase{"FullStopNumbers", Numbers, "BF", ".", 3, U},
    InterpretCase{"ColonOneShotSymbols", OneShotSymbols, "BF", ":", 4, U},
    InterpretCase{"UnderscoreLockedSymbols", LockedSymbols, "AE", "_", 4, U},
    InterpretCase{"DoubleQuoteGameControls", Game, "BD", "\"", 4, U},
    InterpretCase{"InvertedMarkSymbolsOverNumbers", {.symbols = 1, .numbers = 1}, "CD", "\241", 4, U},
    InterpretCase{"SymbolsBeatFunctionKeys", {.functionKeys = 2, .symbols = 1}, "AF", "\277", 4, U},
    InterpretCase{"FunctionKeysKeepFullStop", FunctionKeys, "BF", ".", 5, U}),
    [](const auto& test) { return std::string(test.param.name); });

// The column decides about the latches on these rows: 1, 2 and 5 keep them, 3 and 4 use them up.
// Wrapping happens either way, so Alt in column 5 gives "%(...)" and stays latched. Symbols select
// column 4 even over numbers, except that game controls with numbers fall to column 3.
INSTANTIATE_TEST_SUITE_P(SpecialCharacters, InterpretTest, ::testing::Values(
    InterpretCase{"BackslashPlainKeepsLatches", Plain, "ABEF", "\\", 1, K},
    InterpretCase{"BackslashShiftKeepsShift", Shift, "ABEF", "\\", 2, K},
    InterpretCase{"BackslashNumbersUsesLatchesUp", {.numbers = 1, .ctrl = 1}, "ABEF", "^(\\)", 3, U},
    InterpretCase{"GraveOneShotSymbols", OneShotSymbols, "ABEF", "`", 4, U},
    InterpretCase{"GraveGameControls", Game, "ABEF", "`", 4, U},
    InterpretCase{"GameControlsWithNumbersUseColumn3", {.symbols = 3, .numbers = 1}, "ABEF", "\\", 3, U},
    InterpretCase{"SymbolsOutrankNumbers", {.symbols = 2, .numbers = 1}, "ACEF", "|", 4, U},
    InterpretCase{"DiaeresisFunctionKeysKeepsLatches", {.functionKeys = 2, .alt = 1}, "ACEF", "%(\250)", 5, K},
    InterpretCase{"AcuteFunctionKeys", FunctionKeys, "BCDE", "\264", 5, K},
    InterpretCase{"TildeCapsLock", Caps, "BCDF", "{~}", 2, K}),
    [](const auto& test) { return std::string(test.param.name); });

// With Shift latched, a moving key becomes a selection: "+" goes in front, Ctrl and Alt are not
// added, and the latches stay so that the selection can be extended. The latch decides this, not
// the column: with symbols 1 the column is 3 and the text is still "+{UP}". Backspace, space,
// Enter and Tab do not select and use Shift up. The word moves bring their own "^", so a latched
// Ctrl adds none and Ctrl with Alt adds just "%(...)".
INSTANTIATE_TEST_SUITE_P(Navigation, InterpretTest, ::testing::Values(
    InterpretCase{"UpPlain", Plain, "AD", "{UP}", 1, U},
    InterpretCase{"UpWithCtrl", Ctrl, "AD", "^({UP})", 1, U},
    InterpretCase{"SelectUp", Shift, "AD", "+{UP}", 2, K},
    InterpretCase{"SelectDown", Shift, "CF", "+{DOWN}", 2, K},
    InterpretCase{"SelectPageUp", Shift, "ABDE", "+{PGUP}", 2, K},
    InterpretCase{"SelectPageDown", Shift, "BCEF", "+{PGDN}", 2, K},
    InterpretCase{"SelectLeft", Shift, "ABCD", "+{LEFT}", 2, K},
    InterpretCase{"SelectWordLeft", Shift, "ABCE", "+(^({LEFT}))", 2, K},
    InterpretCase{"SelectHome", Shift, "ABCF", "+{HOME}", 2, K},
    InterpretCase{"SelectRight", Shift, "ADEF", "+{RIGHT}", 2, K},
    InterpretCase{"SelectWordRight", Shift, "BDEF", "+(^({RIGHT}))", 2, K},
    InterpretCase{"SelectEnd", Shift, "CDEF", "+{END}", 2, K},
    InterpretCase{"SelectionIsNeverWrapped", {.shiftLatch = 1, .ctrl = 1, .alt = 1}, "ADEF", "+{RIGHT}", 2, K},
    InterpretCase{"SelectionKeepsOneShotSymbols", {.symbols = 1, .shiftLatch = 1}, "AD", "+{UP}", 3, K},
    InterpretCase{"BackspaceUsesShiftUp", Shift, "ABC", "{BS}", 2, U},
    InterpretCase{"SpaceUsesShiftUp", Shift, "DEF", " ", 2, U},
    InterpretCase{"EnterUsesShiftUp", Shift, "ABDEF", "{ENTER}", 2, U},
    InterpretCase{"TabUsesShiftUp", Shift, "ACDEF", "{TAB}", 2, U},
    InterpretCase{"WordLeftCtrlNotDoubled", Ctrl, "ABCE", "^{LEFT}", 1, U},
    InterpretCase{"WordRightCtrlAltOnlyAlt", CtrlAlt, "BDEF", "%(^{RIGHT})", 1, U},
    InterpretCase{"TwoStepArrowGameControls", Game, "BCEF", "{DOWN}{DOWN}", 4, U}),
    [](const auto& test) { return std::string(test.param.name); });

// Ctrl is wrapped first and Alt around it, giving "%(^(a))". An empty cell is wrapped like any
// other, as "^()". Escape, Delete and Insert leave the latches alone, yet Delete is still wrapped
// by them.
INSTANTIATE_TEST_SUITE_P(ControlsAndWrapping, InterpretTest, ::testing::Values(
    InterpretCase{"LetterCtrl", Ctrl, "A", "^(a)", 1, U},
    InterpretCase{"LetterCtrlAlt", CtrlAlt, "A", "%(^(a))", 1, U},
    InterpretCase{"LetterAltOnly", {.alt = 1}, "B", "%(b)", 1, U},
    InterpretCase{"EmptyCellIsWrappedToo", {.functionKeys = 2, .ctrl = 1}, "BC", "^()", 5, U},
    InterpretCase{"EscapeKeepsLatches", Shift, "ABCDE", "{ESC}", 2, K},
    InterpretCase{"DeleteCtrlAltKeepsLatches", CtrlAlt, "BCDEF", "%(^({DEL}))", 1, K},
    InterpretCase{"InsertKeepsOneShotSymbols", OneShotSymbols, "ABDF", "{INSERT}", 3, K}),
    [](const auto& test) { return std::string(test.param.name); });

// BE latches Shift and types nothing. Three selections in a row keep the latch, the first A uses
// it up as a capital, and the second A is small again.
TEST(Interpret, ShiftLatchedSelectionExtendsThenALetterUsesItUp) {
    EngineRig rig;
    rig.Chords("BE ADEF ADEF ADEF A A");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"+{RIGHT}", "+{RIGHT}", "+{RIGHT}", "A", "a"}));
}

// The second BE in a row types "+" and locks capitals, which then outlast both A and B. The third
// BE unlocks them without typing anything.
TEST(Interpret, CapsLockLastsUntilTurnedOff) {
    EngineRig rig;
    rig.Chords("BE BE A B BE A");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"+", "A", "B", "a"}));
}

}  // namespace
}  // namespace drev::testing
