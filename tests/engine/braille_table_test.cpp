// Braille entry through a chosen table: the engine's side, with a small
// made-up table, so that each rule of the pending word shows on its own.
#include "engine_rig.h"
#include "text_keystring.h"

#include <gtest/gtest.h>

#include <map>

namespace drev::testing {
namespace {

constexpr std::uint8_t CapitalSign = 32;  // dot 6: the next letter is a capital

// Letters by cell, a whole-word sign for a lone "b" (as in English grade 2)
// when the table is contracted, and a few characters that test the typing:
// "+" and "{" (reserved in key-strings), a Cyrillic letter and an Escape
// character.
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
            {22, U'+'}, {54, U'{'}, {62, U'\u0436'}, {7, U'\x1b'}};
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

class TableRig : public EngineRig {
public:
    explicit TableRig(bool contracted) : table(contracted) {
        engine.UseBrailleTable(&table);
        Chords("ABCDF ABCDEF");  // Ctrl chord, then the all-six chord
        Forget();
    }
    MadeUpTable table;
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
    TableRig rig(c.contracted);
    rig.Chords(c.chords);
    EXPECT_EQ(rig.Typed(), c.typed);
    EXPECT_EQ(rig.engine.PendingBrailleCells().size(), c.pendingCells);
    EXPECT_EQ(rig.Of("beep").size(), static_cast<std::size_t>(c.beeps));
    EXPECT_EQ(rig.engine.BrailleMode, 1);
}

// Chords: A dot 1, B dot 2, ... F dot 6; DEF the space, CDE Enter, DE the
// correction, as in the built-in table.
INSTANTIATE_TEST_SUITE_P(Contracted, BrailleTableWords, ::testing::Values(
    WordCase{"WordWaitsForItsEnd", true, "AD A BCDE", {}, 3, 0},
    WordCase{"SpaceTypesTheWordThenTheSpace", true, "AD A BCDE DEF", {"cat", " "}, 0, 0},
    WordCase{"EnterEndsTheWordToo", true, "AD A BCDE CDE", {"cat", "{ENTER}"}, 0, 0},
    WordCase{"WholeWordRuleOnlyAtTheEnd", true, "AB DEF AB A DEF", {"but", " ", "ba", " "}, 0, 0},
    WordCase{"CorrectionTakesBackTheLastCell", true, "AD A AB DE BCDE DEF", {"cat", " "}, 0, 0},
    WordCase{"CorrectionWithNothingPendingIsBackspace", true, "DE", {"{BS}"}, 0, 0},
    WordCase{"UnknownCellBeepsAndStays", true, "AD C", {}, 2, 1},
    WordCase{"UnknownWordIsNotTypedAtItsEnd", true, "AD C DEF", {}, 2, 2},
    WordCase{"CorrectedUnknownWordIsTyped", true, "AD C DEF DE DEF", {"c", " "}, 0, 2},
    WordCase{"DanglingCapitalSignBeepsAtTheEnd", true, "A F DEF", {}, 2, 1},
    WordCase{"ReservedCharactersAreBraced", true, "BCE BCEF A DEF", {"{+}{{}a", " "}, 0, 0},
    WordCase{"AnyUnicodeCharacterIsTyped", true, "BCDEF A DEF", {"\u0436a", " "}, 0, 0},
    WordCase{"ControlCharacterIsNeverTyped", true, "ABC DEF", {}, 1, 1},
    WordCase{"EmptySpaceIsTyped", true, "DEF", {" "}, 0, 0}));

INSTANTIATE_TEST_SUITE_P(Uncontracted, BrailleTableWords, ::testing::Values(
    WordCase{"EachCellTypedAtOnce", false, "AD A BCDE", {"c", "a", "t"}, 3, 0},
    WordCase{"IndicatorWaitsForItsLetter", false, "F AD A", {"C", "a"}, 3, 0},
    WordCase{"SpaceEndsTheWord", false, "A DEF A", {"a", " ", "a"}, 1, 0},
    WordCase{"CorrectionErasesWhatTheCellTyped", false, "AD A DE", {"c", "a", "{BS}"}, 1, 0},
    WordCase{"CorrectionTakesBackAWaitingIndicator", false, "A F DE AD", {"a", "c"}, 2, 0},
    WordCase{"CorrectionAfterTheWordIsBackspace", false, "A DEF DE", {"a", " ", "{BS}"}, 0, 0},
    WordCase{"DanglingIndicatorKeepsTheSpace", false, "A F DEF", {"a"}, 2, 1},
    WordCase{"UnknownCellBeepsAndHoldsTheRest", false, "A C A", {"a"}, 3, 2},
    WordCase{"ReservedCharactersAreBraced", false, "BCE BCEF", {"{+}", "{{}"}, 2, 0}));

TEST(BrailleTable, PendingWordShowsInTheStatusLine) {
    TableRig rig(true);
    rig.Chords("AD A");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: ca"));
    rig.Chords("F");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb", "  Word: ca..."));
    rig.Chords("DE DEF");
    EXPECT_EQ(rig.LastStatus(), TableLine("made-up.ctb"));
}

TEST(BrailleTable, LeavingTypesThePendingWordWithoutTheNumberSign) {
    TableRig rig(true);
    rig.Chords("AB CDEF ABCDEF");
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"but"});
    EXPECT_EQ(rig.engine.BrailleMode, 0);
    EXPECT_EQ(rig.engine.ModeTag, "abc");
    EXPECT_EQ(rig.Of("beep").size(), 2u);  // the number sign alone is no cell of this table; then the way out
    EXPECT_TRUE(rig.engine.PendingBrailleCells().empty());
}

TEST(BrailleTable, OverlongWordBeepsInsteadOfGrowing) {
    TableRig rig(true);
    for (int n = 0; n < 100; ++n) rig.Chords("A");
    EXPECT_TRUE(rig.Of("beep").empty());
    rig.Chords("A");
    EXPECT_EQ(rig.Of("beep").size(), 1u);
    EXPECT_EQ(rig.engine.PendingBrailleCells().size(), 100u);
    rig.Chords("DEF");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{std::string(100, 'a'), " "}));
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
    rig.Chords("A DEF");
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
