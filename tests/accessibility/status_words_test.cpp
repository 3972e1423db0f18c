// The status line in words: every line the engine prints, for every mode
// and latch, reads as plain words; the indicator's own lines read alike.
#include "engine/chord_engine.h"
#include "platform/port/simulated/simulated_port.h"
#include "windows/accessibility/status_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drev {
namespace {

// Keeps the last line the engine printed, whichever strip it went to.
struct LastLine : StatusStrips, KeyTyper, Beeper {
    Cp1252String line;
    void Clear(Strip) override { line.clear(); }
    void PrintLine(Strip, const Cp1252String& printed) override { line = printed; }
    void TypeKeyString(const Cp1252String&) override {}
    void Beep() override {}
};

struct WordsCase {
    const char* name;
    std::vector<const char*> chords;  // each by its keys, from start-up
    const char* words;
};

// Chords: Shift BE, Symbols ACDF, all six ABCDEF, Ctrl ABCDF, Alt ABCEF.
const WordsCase Cases[] = {
    {"AtStartUp", {}, "Letters"},
    {"AfterALetter", {"A"}, "Letters"},
    {"ShiftLatched", {"BE"}, "Letters, Shift"},
    {"CapsLock", {"BE", "BE"}, "Capitals, Caps lock"},
    {"CapsLockOff", {"BE", "BE", "BE"}, "Letters"},
    {"SymbolsOnce", {"ACDF"}, "Letters, Symbols once"},
    {"SymbolsOnceOverCapitals", {"BE", "BE", "ACDF"}, "Capitals, Symbols once, Caps lock"},
    {"SymbolsLocked", {"ACDF", "ACDF"}, "Symbols locked"},
    {"SymbolsUsedUp", {"ACDF", "A"}, "Letters"},
    {"Numbers", {"ABCDEF"}, "Numbers"},
    {"NumbersNextALetter", {"ABCDEF", "ACDF"}, "Numbers, next chord a letter, Symbols once"},
    {"NumbersNextACapital", {"ABCDEF", "ACDF", "BE"}, "Numbers, next chord a capital letter, Shift, Symbols once"},
    {"FunctionKeys", {"ACDF", "ABCDEF"}, "Function keys"},
    {"Control", {"ABCDF"}, "Letters, Control"},
    {"Alt", {"ABCEF"}, "Letters, Alt"},
    {"ControlAndAlt", {"ABCDF", "ABCEF"}, "Letters, Control, Alt"},
    {"GameControls", {"ABCEF", "ABCDEF"}, "Letters, Game controls"},
    {"BrailleLetters", {"ABCDF", "ABCDEF"}, "Braille mode, letters"},
    {"BrailleCapital", {"ABCDF", "ABCDEF", "F"}, "Braille mode, capitals"},
    {"BrailleNumbers", {"ABCDF", "ABCDEF", "CDEF"}, "Braille mode, numbers"},
    {"BrailleLeft", {"ABCDF", "ABCDEF", "CDEF", "ABCDEF"}, "Letters"},
};

class StatusWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(StatusWordsTest, TheEnginesLineReadsInWords) {
    SimulatedKeyboardPort keyboard;
    LastLine world;
    ChordEngine engine({keyboard, world, world, world});
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    engine.BuildChordTables();
    for (const char* chord : GetParam().chords) {
        for (const char* key = chord; *key != '\0'; ++key) keyboard.SetSwitch(*key - 'A' + 1, true);
        engine.PollTick();
        keyboard.OpenAllSwitches();
        engine.PollTick();
    }
    EXPECT_EQ(StatusLineInWords(world.line), GetParam().words) << "line \"" << world.line << "\"";
    // The indicator's own line, without the Symbols item, says the same
    // unless that item is what the mode consists of.
    if (engine.SymbolsText.find_first_not_of(' ') == std::string::npos) {
        EXPECT_EQ(StatusLineInWords(engine.IndicatorLine()), GetParam().words);
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndLatches, StatusWordsTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<WordsCase>& test) { return std::string(test.param.name); });

TEST(StatusLineInWords, SaysNothingForAnEmptyLineAndKeepsTextItDoesNotKnow) {
    EXPECT_EQ(StatusLineInWords(""), "");
    EXPECT_EQ(StatusLineInWords("       "), "");
    EXPECT_EQ(StatusLineInWords(" abc SHIFT  SYSTEM-WIDE"), "Letters, Shift, SYSTEM-WIDE");
    // Whole words only: a text that merely begins like a known one is kept.
    EXPECT_EQ(StatusLineInWords(" abcd"), "abcd");
}

}  // namespace
}  // namespace drev
