// Braille entry through a chosen table: the engine's side, with a small
// made-up table, so that each rule of the pending word shows on its own.
#include "tests/engine/engine_rig.h"
#include "engine/text/text_keystring.h"

#include <gtest/gtest.h>

#include <map>

namespace drev::testing {
namespace {

constexpr std::uint8_t CapitalSign = 32;  // dot 6: the next letter is a capital

// Letters by cell, a whole-word sign for a lone "b" (as in English grade 2)
// when the table is contracted, and a few characters that test the typing:
// "+" and "{" (reserved in key-strings), a Cyrillic letter and an Escape
// character; the cells that are control cells in the built-in table are
// letters here, as in most codes (German ä dots 3 4 5, Greek η dots 4 5),
// and the number sign is the digit 0, as in French computer Braille.
class MadeUpTable : public BrailleTranslator {
public:
    explicit MadeUpTable(bool contracted, std::string name = "made-up.ctb")
        : contracted_(contracted), name_(std::move(name)) {}
    std::string_view TableName() const override { return name_; }
    bool Contracted() const override { return contracted_; }
    BackTranslation BackTranslate(const BrailleCells& cells, bool wordEnded) const override {
        if (contracted_ && wordEnded && cells == BrailleCells{3}) return {BackTranslation::Kind::Text, U"but"};
        static const std::map<std::uint8_t, char32_t> letters{
            {1, U'a'}, {3, U'b'}, {9, U'c'}, {19, U'h'}, {17, U'e'}, {30, U't'},
            {22, U'+'}, {54, U'{'}, {62, U'\u0436'}, {7, U'\x1b'},
            {28, U'\u00e4'}, {24, U'\u03b7'}, {56, U'('}, {60, U'0'}};
        BackTranslation read;
        bool capital = false;
        for (const std::uint8_t cell : cells) {
            if (cell == CapitalSign) {
                capital = true;
                continue;
            }
            const auto letter = letters.find(cell);
            if (letter == letters.end()) read.kind = BackTranslation::Kind::Untranslatable;
            else read.text += capital ? letter->second - 32 : letter->second;
            capital = false;
        }
        if (capital && read.kind == BackTranslation::Kind::Text)
            read.kind = wordEnded ? BackTranslation::Kind::Untranslatable : BackTranslation::Kind::AwaitingMore;
        return read;
    }

private:
    bool contracted_;
    std::string name_;
};

std::string TableLine(const std::string& table, const std::string& word = "") {
    return "indicator: " + table + " " + Blanks(7) + " " + Blanks(6) + " Braille Mode" + word;
}

// The two ways to the space, Enter and the correction with a table: the
// keys beside the six dots, or on six keys alone the built-in table's cells
// for them held until they would repeat.
enum class Way { Keys, HeldCells };

class TableRig : public EngineRig {
public:
    explicit TableRig(bool contracted, Way typedWay = Way::HeldCells) : table(contracted), way(typedWay) {
        engine.UseBrailleTable(&table);
        Chords("ABCDF ABCDEF");  // Ctrl chord, then the all-six chord
        Forget();
    }
    // Chords as EngineRig's, and SP, EN and BS the space, Enter and the
    // correction, the way this rig types them.
    void Type(std::string_view chords) {
        static const std::map<std::string, std::pair<BrailleKey, const char*>> keys{
            {"SP", {BrailleKey::Space, "DEF*16"}},
            {"EN", {BrailleKey::Enter, "CDE*16"}},
            {"BS", {BrailleKey::Backspace, "DE*16"}}};
        std::size_t at = 0;
        while (at <= chords.size()) {
            std::size_t end = std::min(chords.find(' ', at), chords.size());
            const std::string token(chords.substr(at, end - at));
            const auto key = keys.find(token);
            if (key == keys.end()) Chords(token);
            else if (way == Way::Keys) engine.PressBrailleKey(key->second.first);
            else Chords(key->second.second);
            at = end + 1;
        }
    }
    MadeUpTable table;
    Way way;
};

TEST(BrailleTable, EnteringTheModeNamesTheTable) {
    EngineRig rig;
    MadeUpTable table(true);
    rig.engine.UseBrailleTable(&table);
    rig.Chords("ABCDF ABCDEF");
    EXPECT_EQ(rig.engine.ModeTag, "made-up.ctb");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
    EXPECT_EQ(rig.Of("beep").size(), 1u);
}

struct WordCase {
    const char* name;
    bool contracted;
    const char* chords;
    std::vector<std::string> typed;
    std::size_t pendingCells;
    int beeps;
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

class BrailleTableWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(BrailleTableWords, TypeWhatTheTableReads) {
    const WordCase& c = GetParam();
    for (const Way way : {Way::Keys, Way::HeldCells}) {
        SCOPED_TRACE(way == Way::Keys ? "keys beside the dots" : "cells held");
        TableRig rig(c.contracted, way);
        rig.Type(c.chords);
        EXPECT_EQ(rig.Typed(), c.typed);
        EXPECT_EQ(rig.engine.PendingBrailleCells().size(), c.pendingCells);
        EXPECT_EQ(rig.Of("beep").size(), static_cast<std::size_t>(c.beeps));
        EXPECT_EQ(rig.engine.BrailleMode, 1);
    }
}

// Chords: A dot 1, B dot 2, ... F dot 6; SP the space, EN Enter, BS the
// correction. Tapped, DEF, CDE and DE are the table's cells like any other.
INSTANTIATE_TEST_SUITE_P(Contracted, BrailleTableWords, ::testing::Values(
    WordCase{"WordWaitsForItsEnd", true, "AD A BCDE", {}, 3, 0},
    WordCase{"SpaceTypesTheWordThenTheSpace", true, "AD A BCDE SP", {"cat", " "}, 0, 0},
    WordCase{"EnterEndsTheWordToo", true, "AD A BCDE EN", {"cat", "{ENTER}"}, 0, 0},
    WordCase{"WholeWordRuleOnlyAtTheEnd", true, "AB SP AB A SP", {"but", " ", "ba", " "}, 0, 0},
    WordCase{"CorrectionTakesBackTheLastCell", true, "AD A AB BS BCDE SP", {"cat", " "}, 0, 0},
    WordCase{"CorrectionWithNothingPendingIsBackspace", true, "BS", {"{BS}"}, 0, 0},
    WordCase{"UnknownCellBeepsAndStays", true, "AD C", {}, 2, 1},
    WordCase{"UnknownWordIsNotTypedAtItsEnd", true, "AD C SP", {}, 2, 2},
    WordCase{"CorrectedUnknownWordIsTyped", true, "AD C SP BS SP", {"c", " "}, 0, 2},
    WordCase{"DanglingCapitalSignBeepsAtTheEnd", true, "A F SP", {}, 2, 1},
    WordCase{"ReservedCharactersAreBraced", true, "BCE BCEF A SP", {"{+}{{}a", " "}, 0, 0},
    WordCase{"AnyUnicodeCharacterIsTyped", true, "BCDEF A SP", {"\u0436a", " "}, 0, 0},
    WordCase{"ControlCharacterIsNeverTyped", true, "ABC SP", {}, 1, 1},
    WordCase{"EmptySpaceIsTyped", true, "SP", {" "}, 0, 0},
    WordCase{"TappedControlCellsAreTheTables", true, "CDE DE DEF SP", {"\u00e4\u03b7{(}", " "}, 0, 0},
    WordCase{"NumberSignWaitsForTheNextCell", true, "CDEF A SP", {"0a", " "}, 0, 0},
    WordCase{"CorrectionTakesBackAWaitingNumberSign", true, "A CDEF BS SP", {"a", " "}, 0, 0}));

INSTANTIATE_TEST_SUITE_P(Uncontracted, BrailleTableWords, ::testing::Values(
    WordCase{"EachCellTypedAtOnce", false, "AD A BCDE", {"c", "a", "t"}, 3, 0},
    WordCase{"IndicatorWaitsForItsLetter", false, "F AD A", {"C", "a"}, 3, 0},
    WordCase{"SpaceEndsTheWord", false, "A SP A", {"a", " ", "a"}, 1, 0},
    WordCase{"CorrectionErasesWhatTheCellTyped", false, "AD A BS", {"c", "a", "{BS}"}, 1, 0},
    WordCase{"CorrectionTakesBackAWaitingIndicator", false, "A F BS AD", {"a", "c"}, 2, 0},
    WordCase{"CorrectionAfterTheWordIsBackspace", false, "A SP BS", {"a", " ", "{BS}"}, 0, 0},
    WordCase{"DanglingIndicatorKeepsTheSpace", false, "A F SP", {"a"}, 2, 1},
    WordCase{"UnknownCellBeepsAndHoldsTheRest", false, "A C A", {"a"}, 3, 2},
    WordCase{"ReservedCharactersAreBraced", false, "BCE BCEF", {"{+}", "{{}"}, 2, 0},
    WordCase{"TappedControlCellsAreTheTables", false, "CDE DE DEF", {"\u00e4", "\u03b7", "{(}"}, 3, 0},
    WordCase{"NumberSignTypedOnlyWithTheNextCell", false, "A CDEF", {"a"}, 1, 0},
    WordCase{"NumberSignThenACell", false, "CDEF A", {"0", "a"}, 2, 0},
    WordCase{"CorrectionTakesBackAWaitingNumberSign", false, "A CDEF BS A", {"a", "a"}, 2, 0},
    WordCase{"SpaceTypesAWaitingNumberSign", false, "CDEF SP", {"0", " "}, 0, 0}));

// The way out, the number sign then all six dots, types nothing of its own
// with any table, after a word, inside one or after a space.
TEST(BrailleTable, TheWayOutTypesNothingOfItsOwn) {
    const struct {
        bool contracted;
        const char* chords;
        std::vector<std::string> typed;
    } cases[] = {
        {false, "A SP CDEF ABCDEF", {"a", " "}},
        {false, "A CDEF ABCDEF", {"a"}},
        {false, "CDEF ABCDEF", {}},
        {true, "AD A CDEF ABCDEF", {"ca"}},
        {true, "CDEF ABCDEF", {}},
    };
    for (const auto& c : cases) {
        for (const Way way : {Way::Keys, Way::HeldCells}) {
            SCOPED_TRACE(c.chords);
            TableRig rig(c.contracted, way);
            rig.Type(c.chords);
            EXPECT_EQ(rig.Typed(), c.typed);
            EXPECT_EQ(rig.engine.BrailleMode, 0);
            EXPECT_TRUE(rig.engine.PendingBrailleCells().empty());
            EXPECT_EQ(rig.Of("beep").size(), 1u);
        }
    }
}

// Held on, a control cell acts once; a held letter repeats as any chord.
TEST(BrailleTable, HeldControlCellActsOncePerHold) {
    TableRig rig(true);
    rig.Chords("A A A DE*60");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: aa"));  // still shown after a long hold
    rig.Chords("DE*20 AB*17");
    EXPECT_TRUE(rig.Typed().empty());
    EXPECT_EQ(rig.engine.PendingBrailleCells(), (BrailleCells{1, 3, 3}));
    rig.Chords("DEF*60");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"abb", " "}));
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
}

// The keys beside the dots do nothing outside Braille mode or with the
// built-in table.
TEST(BrailleTable, BrailleKeysNeedATable) {
    TableRig rig(true);
    rig.Chords("CDEF ABCDEF");  // out of Braille mode
    rig.Forget();
    rig.engine.PressBrailleKey(BrailleKey::Space);
    rig.engine.UseBrailleTable(nullptr);
    rig.Chords("ABCDF ABCDEF");
    rig.engine.PressBrailleKey(BrailleKey::Enter);
    EXPECT_TRUE(rig.Typed().empty());
}

TEST(BrailleTable, PendingWordShowsInTheStatusLine) {
    TableRig rig(true);
    rig.Chords("AD A");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: ca"));
    rig.Chords("F");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: ca..."));
    rig.Type("BS SP");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
    rig.Chords("CDEF");  // a number sign kept back shows as a part of the word
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: 0"));
}

// The pending word goes to the strips as Unicode after the line; where a
// strip keeps to Windows-1252, what that lacks is a "?".
TEST(BrailleTable, PendingWordGoesToTheStripsInItsOwnScript) {
    struct UnicodeStrips : Recorder {
        void PrintLineWithText(Strip, const Cp1252String& line, const std::u32string& word) override {
            lines.push_back(line);
            words.push_back(word);
        }
        std::vector<Cp1252String> lines;
        std::vector<std::u32string> words;
    } strips;
    SimulatedKeyboardPort port;
    ChordEngine engine({port, strips, strips, strips});
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    engine.BuildChordTables();
    MadeUpTable table(true);
    engine.UseBrailleTable(&table);
    const auto chord = [&](std::initializer_list<int> keys) {  // held one tick, then let go
        for (int key : keys) port.SetSwitch(key, true);
        engine.PollTick();
        for (int key : keys) port.SetSwitch(key, false);
        engine.PollTick();
    };
    chord({1, 2, 3, 4, 6});     // Ctrl
    chord({1, 2, 3, 4, 5, 6});  // Braille mode
    chord({2, 3, 4, 5, 6});     // the Cyrillic letter
    chord({1});
    ASSERT_FALSE(strips.words.empty());
    EXPECT_EQ("indicator:" + strips.lines.back(), TableLine("made-up.ctb", "  Word: "));
    EXPECT_EQ(strips.words.back(), U"\u0436a");

    TableRig rig(true);
    rig.Chords("BCDEF A");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: ?a"));
}

// In an uncontracted table the cells are typed as they come: only a number
// sign kept back shows, until the next cell types it.
TEST(BrailleTable, UncontractedTableShowsOnlyAWaitingNumberSign) {
    TableRig rig(false);
    rig.Chords("AD A");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
    rig.Chords("CDEF");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: 0"));
    rig.Chords("A");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"c", "a", "0", "a"}));
}

TEST(BrailleTable, LeavingTypesThePendingWordWithoutTheNumberSign) {
    TableRig rig(true);
    rig.Chords("AB CDEF ABCDEF");
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"but"});
    EXPECT_EQ(rig.engine.BrailleMode, 0);
    EXPECT_EQ(rig.engine.ModeTag, "abc");
    EXPECT_EQ(rig.Of("beep").size(), 1u);  // the way out
    EXPECT_TRUE(rig.engine.PendingBrailleCells().empty());
}

TEST(BrailleTable, OverlongWordBeepsInsteadOfGrowing) {
    TableRig rig(true);
    for (int n = 0; n < 100; ++n) rig.Chords("A");
    EXPECT_TRUE(rig.Of("beep").empty());
    rig.Chords("A");
    EXPECT_EQ(rig.Of("beep").size(), 1u);
    EXPECT_EQ(rig.engine.PendingBrailleCells().size(), 100u);
    rig.Type("SP");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{std::string(100, 'a'), " "}));
}

// An uncontracted table types each cell at once: nothing waits, so no limit.
TEST(BrailleTable, UncontractedWordHasNoLimit) {
    TableRig rig(false);
    for (int n = 0; n < 150; ++n) rig.Chords("A");
    EXPECT_TRUE(rig.Of("beep").empty());
    EXPECT_EQ(rig.Typed().size(), 150u);
}

TEST(BrailleTable, AllSixDotsWithoutTheNumberSignAreACell) {
    TableRig rig(true);
    rig.Chords("ABCDEF");
    EXPECT_EQ(rig.engine.BrailleMode, 1);
    EXPECT_EQ(rig.engine.PendingBrailleCells(), BrailleCells{63});
}

TEST(BrailleTable, SwitchingTableTypesThePendingWordFirst) {
    TableRig rig(true);
    rig.Chords("AD A");
    MadeUpTable other(false, "other.ctb");
    rig.engine.UseBrailleTable(&other);
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"ca"});
    EXPECT_EQ(rig.engine.ModeTag, "other.ctb");
    rig.engine.UseBrailleTable(nullptr);
    EXPECT_EQ(rig.engine.ModeTag, "Letters");
    rig.Chords("CDEF");  // the built-in number sign: numbers
    rig.engine.UseBrailleTable(&other);
    rig.engine.UseBrailleTable(nullptr);  // each table starts in letters
    EXPECT_EQ(rig.engine.BrailleColumn, 1);
    rig.Chords("AB");
    EXPECT_EQ(rig.Typed().back(), "b");  // the built-in table again, not "2"
}

// Modes put back (the trainer's practice) bring back the word that was
// pending then, type nothing, and show it on the status line.
TEST(BrailleTable, PuttingModesBackRestoresThePendingWordAndTypesNothing) {
    TableRig rig(true);
    rig.Chords("AD");
    const ChordEngine::Modes before = rig.engine.SavedModes();
    rig.Chords("A B CDEF ABCDEF BE BE");  // more cells, out of Braille mode, caps lock
    rig.Forget();
    rig.engine.RestoreModes(before);
    EXPECT_TRUE(rig.engine.SavedModes() == before);
    EXPECT_EQ(rig.engine.PendingBrailleCells(), BrailleCells{9});
    EXPECT_TRUE(rig.Typed().empty());
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: c"));
    rig.Type("A SP");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"ca", " "}));
}

TEST(TextAsKeyString, BracesEveryReservedCharacterAndRefusesControls) {
    EXPECT_EQ(TextAsKeyString(U"a+b^c%d~e(f)g{h}i[j]"), "a{+}b{^}c{%}d{~}e{(}f{)}g{{}h{}}i{[}j{]}");
    EXPECT_EQ(TextAsKeyString(U"gr\u00fcn \u20ac \u0436 \U0001F600"), "gr\u00fcn \u20ac \u0436 \U0001F600");
    EXPECT_EQ(TextAsKeyString(U"a\nb"), std::nullopt);
    EXPECT_EQ(TextAsKeyString(U"a\x1b"), std::nullopt);
    EXPECT_EQ(TextAsKeyString(U"a\x85"), std::nullopt);
}

}  // namespace
}  // namespace drev::testing
