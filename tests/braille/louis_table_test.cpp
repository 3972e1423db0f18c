// The Braille mode through liblouis's tables, chord by chord as a user
// types. The expected texts come from the braille codes' published rules
// (the UEB rulebook; the German Vollschrift; the French Code Braille
// Français Uniformisé), not from liblouis.
#include "tests/engine/engine_rig.h"
#include "platform/braille/louis_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace drev::testing {
namespace {

// Cells in dots, blank between cells: "125 15" is h then e. A 0 is the
// space: on six keys alone dots 4 5 6 held until they would repeat. (The
// texts typed are key-strings: a parenthesis is typed as "{(}".)
std::string ChordsOfDots(std::string_view dots) {
    // Digits 1 to 6 become the key letters A to F by their distance from '1', so "125 15" comes
    // out as "ABE AE". A blank passes through unchanged and keeps the chords apart.
    std::string chords;
    for (const char c : dots) {
        // The blank and the 0 must be caught before the arithmetic below: '0' lies one before '1'
        // and would come out as '@', which is no key.
        if (c == ' ') chords += ' ';
        else if (c == '0') chords += "DEF*16";
        else chords += static_cast<char>('A' + (c - '1'));
    }
    return chords;
}

// Splits at single blanks; two blanks in a row would give an empty word. "125 15 0" is cut at 0, 4
// and 7, and at then becomes 9, past the length of 8, which ends the loop.
std::vector<std::string> Words(std::string_view dots) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < dots.size();) {
        // For the last word find gives npos, and the minimum turns that into the end of the text.
        // Without it, end + 1 would wrap round to 0 and the loop would start again.
        const std::size_t end = std::min(dots.find(' ', at), dots.size());
        words.emplace_back(dots.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Lets a test compare the whole text without depending on how the engine divides it: a contraction
// may arrive as one piece where spelled letters arrive one by one.
std::string Joined(const std::vector<std::string>& typed) {
    std::string all;
    for (const std::string& piece : typed) all += piece;
    return all;
}

// One row of the suites below. The members are bare pointers, so a row must be built from string
// literals, which live as long as the program.
struct TableCase {
    const char* table;
    // Cells are parted by exactly one blank, and a 0 stands as a cell of its own: the space bar
    // round compares whole words with "0". The rows below end in 0, so that the last word is
    // finished before the checks.
    const char* dots;
    const char* typed;  // the key-strings typed, one after the other
    const char* rule;   // which rule of the code gives the text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableCase. Without it a failing row would be shown as the bytes of its pointers.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.table << ' ' << c.dots; }

// Needs no state of its own: it carries the row to the test body, and the suites for the several
// languages run that same body.
class LouisTables : public ::testing::TestWithParam<TableCase> {};

// Typed both ways: with the space bar beside the dots, and on six keys
// alone with dots 4 5 6 held.
TEST_P(LouisTables, TypeTheTextTheCodeGives) {
    const TableCase& c = GetParam();
    // The engine is handed a bare pointer to this table further down, so opened is declared
    // outside the loop and outlives both rigs.
    const auto opened = LouisTable::Open(c.table);
    ASSERT_NE(opened.table, nullptr) << opened.error;
    for (const bool spaceBar : {false, true}) {
        SCOPED_TRACE(spaceBar ? "space bar" : "dots 4 5 6 held");
        // A fresh rig for each way of typing, so that text, beeps or a pending word from the first
        // round cannot count in the second.
        EngineRig rig;
        rig.engine.UseBrailleTable(opened.table.get());
        // These two chords turn Braille mode on. Forget then drops what the rig has recorded up to
        // here, so the checks see just the row's own cells.
        rig.Chords("ABCDF ABCDEF");
        rig.Forget();
        if (spaceBar) {
            // The cells go in one at a time because a 0 is a press of the space key here and not a
            // chord: "12 0" is the chord AB, then the key. The other branch sends the whole row as
            // a single chord string.
            for (const std::string& word : Words(c.dots)) {
                if (word == "0") rig.engine.PressBrailleKey(BrailleKey::Space);
                else rig.Chords(ChordsOfDots(word));
            }
        } else {
            rig.Chords(ChordsOfDots(c.dots));
        }
        EXPECT_EQ(Joined(rig.Typed()), c.typed) << c.rule;
        // The closing space must have finished the word, with no cell left waiting, and no beep
        // may have sounded on the way. The right text alone would not show either.
        EXPECT_TRUE(rig.engine.PendingBrailleCells().empty());
        EXPECT_TRUE(rig.Of("beep").empty());
    }
}

// Several rows reuse a cell to show that its neighbours decide: dots 1 2 are b alone but 2 after
// the numeric indicator. In the degree row dots 2 4 5 are first the digit 0 of 90 and then, after
// dots 4 5, the second half of the sign.
INSTANTIATE_TEST_SUITE_P(UebGrade1, LouisTables, ::testing::Values(
    TableCase{"en-ueb-g1.ctb", "125 15 123 123 135 0", "hello ", "letters a-z, typed cell by cell"},
    TableCase{"en-ueb-g1.ctb", "6 125 15 0", "He ", "dot 6: capital letter indicator"},
    TableCase{"en-ueb-g1.ctb", "6 6 14 1 2345 0", "CAT ", "dots 6 6: capitalised word"},
    TableCase{"en-ueb-g1.ctb", "3456 1 12 0", "12 ", "numeric indicator, digits a-j"},
    TableCase{"en-ueb-g1.ctb", "12 0", "b ", "no contractions: b is the letter"},
    TableCase{"en-ueb-g1.ctb", "1 235 0", "a! ", "dots 2 3 5: exclamation mark"},
    TableCase{"en-ueb-g1.ctb", "5 126 1 5 345 0", "{(}a{)} ", "round parentheses: dots 5 1 2 6 and 5 3 4 5"},
    TableCase{"en-ueb-g1.ctb", "46 126 1 46 345 0", "{[}a{]} ", "square brackets: dots 4 6 1 2 6 and 4 6 3 4 5"},
    TableCase{"en-ueb-g1.ctb", "456 126 1 456 345 0", "{{}a{}} ", "curly brackets: dots 4 5 6 1 2 6 and 4 5 6 3 4 5"},
    TableCase{"en-ueb-g1.ctb", "1 4 345 12 0", "a>b ", "greater-than sign: dots 4, 3 4 5"},
    TableCase{"en-ueb-g1.ctb", "1 456 34 12 0", "a/b ", "slash: dots 4 5 6, 3 4"},
    TableCase{"en-ueb-g1.ctb", "456 1456 0", "# ", "number sign symbol: dots 4 5 6, 1 4 5 6"},
    TableCase{"en-ueb-g1.ctb", "456 1256 0", "| ", "vertical line: dots 4 5 6, 1 2 5 6"},
    TableCase{"en-ueb-g1.ctb", "3456 24 245 45 245 0", "90\u00b0 ", "degree sign: dots 4 5, 2 4 5"}));

// Here the context of a cell matters most. Dots 1 6 alone give child, but with 24 1345 behind them
// the ch of chin. Dots 2 3 4 6 give the, with 4 5 6 before them their, and with 4 5 before them
// these. Rows with two zeros check that a finished word does not affect the next.
INSTANTIATE_TEST_SUITE_P(UebGrade2, LouisTables, ::testing::Values(
    TableCase{"en-ueb-g2.ctb", "12 0", "but ", "alphabetic wordsign b: but"},
    TableCase{"en-ueb-g2.ctb", "16 0", "child ", "strong wordsign ch standing alone: child"},
    TableCase{"en-ueb-g2.ctb", "16 24 1345 0", "chin ", "strong groupsign ch inside a word"},
    TableCase{"en-ueb-g2.ctb", "2346 0", "the ", "strong contraction the"},
    TableCase{"en-ueb-g2.ctb", "6 2346 0", "The ", "capital indicator before a contraction"},
    TableCase{"en-ueb-g2.ctb", "12346 0", "and ", "strong contraction and"},
    TableCase{"en-ueb-g2.ctb", "146 24 1234 0", "ship ", "strong groupsign sh"},
    TableCase{"en-ueb-g2.ctb", "34 135 1234 0", "stop ", "strong groupsign st"},
    TableCase{"en-ueb-g2.ctb", "1456 1 1345 13 0", "thank ", "strong groupsign th"},
    TableCase{"en-ueb-g2.ctb", "5 145 0", "day ", "initial-letter contraction dots 5 + d: day"},
    TableCase{"en-ueb-g2.ctb", "14 1 2345 0", "cat ", "letters without contraction"},
    TableCase{"en-ueb-g2.ctb", "1 235 0", "a! ", "exclamation mark after a letter, not ff"},
    TableCase{"en-ueb-g2.ctb", "3456 1 12 0", "12 ", "numeric indicator"},
    TableCase{"en-ueb-g2.ctb", "12 0 2346 0", "but the ", "a word at a time"},
    TableCase{"en-ueb-g2.ctb", "12 256 0", "but. ", "a wordsign stands alone before a period (dots 2 5 6)"},
    TableCase{"en-ueb-g2.ctb", "14 345 0", "car ", "strong groupsign ar: dots 3 4 5"},
    TableCase{"en-ueb-g2.ctb", "345 15 0", "are ", "ar then e"},
    TableCase{"en-ueb-g2.ctb", "456 14 0", "cannot ", "final-letter wordsign: dots 4 5 6 + c"},
    TableCase{"en-ueb-g2.ctb", "456 2346 0", "their ", "dots 4 5 6 + the: their"},
    TableCase{"en-ueb-g2.ctb", "456 125 0", "had ", "dots 4 5 6 + h: had"},
    TableCase{"en-ueb-g2.ctb", "45 136 0", "upon ", "dots 4 5 + u: upon"},
    TableCase{"en-ueb-g2.ctb", "45 2456 0", "word ", "dots 4 5 + w: word"},
    TableCase{"en-ueb-g2.ctb", "45 2346 0", "these ", "dots 4 5 + the: these"},
    TableCase{"en-ueb-g2.ctb", "236 12 356 0", "\"but\" ", "double quotes: dots 2 3 6 and 3 5 6"}));

// The same cells mean other things than in the English suites: dots 3 4 5 are a letter here and ar
// there, and the capital sign is dots 4 6 in place of dot 6. A mix-up of tables would therefore
// show in these rows.
INSTANTIATE_TEST_SUITE_P(German, LouisTables, ::testing::Values(
    TableCase{"de-g1-detailed.ctb", "125 16 234 0", "haus ", "au: dots 1 6"},
    TableCase{"de-g1-detailed.ctb", "156 136 123 15 0", "schule ", "sch: dots 1 5 6"},
    TableCase{"de-g1-detailed.ctb", "23456 15 24 1345 0", "stein ", "st: dots 2 3 4 5 6"},
    TableCase{"de-g1-detailed.ctb", "146 1345 0", "ein ", "ei: dots 1 4 6"},
    TableCase{"de-g1-detailed.ctb", "1245 1235 1256 1345 0", "gr\u00fcn ", "u umlaut: dots 1 2 5 6"},
    TableCase{"de-g1-detailed.ctb", "3456 1 12 0", "12 ", "Zahlzeichen, digits a-j"},
    TableCase{"de-g1-detailed.ctb", "12 345 1235 0", "b\u00e4r ", "a umlaut: dots 3 4 5"},
    TableCase{"de-g1-detailed.ctb", "13 345 234 15 0", "k\u00e4se ", "a umlaut: dots 3 4 5"},
    TableCase{"de-g1-detailed.ctb", "46 12 345 1235 0", "B\u00e4r ", "capital letter: dots 4 6"}));

// Czech Braille: é dots 3 4 5.
INSTANTIATE_TEST_SUITE_P(Czech, LouisTables, ::testing::Values(
    TableCase{"cs-g1.ctb", "145 135 12 1235 345 0", "dobr\u00e9 ", "e acute: dots 3 4 5"}));

// Greek Braille: η dots 3 4 5, ν 1 3 4 5, α 1, ι 2 4.
INSTANTIATE_TEST_SUITE_P(Greek, LouisTables, ::testing::Values(
    TableCase{"el.ctb", "345 0", "\u03b7 ", "eta: dots 3 4 5, the article"},
    TableCase{"el.ctb", "1345 1 24 0", "\u03bd\u03b1\u03b9 ", "nu alpha iota"}));

// Spanish Braille (ONCE): ( dots 1 2 6, ) dots 3 4 5.
INSTANTIATE_TEST_SUITE_P(Spanish, LouisTables, ::testing::Values(
    TableCase{"es-g1.ctb", "126 1 345 0", "{(}a{)} ", "parentheses: dots 1 2 6 and 3 4 5"}));

// Russian Braille (ГОСТ Р 58511): м dots 1 3 4, и 2 4, р 1 2 3 5, а 1, о 1 3 5,
// с 2 3 4, к 1 3, в 2 4 5 6.
INSTANTIATE_TEST_SUITE_P(Russian, LouisTables, ::testing::Values(
    TableCase{"ru-litbrl.ctb", "134 24 1235 0", "\u043c\u0438\u0440 ", "\u043c \u0438 \u0440"},
    TableCase{"ru-litbrl.ctb", "134 1 134 1 0", "\u043c\u0430\u043c\u0430 ", "\u043c \u0430"},
    TableCase{"ru-litbrl.ctb", "3456 1 12 0", "12 ", "number sign, digits a-j"},
    TableCase{"ru-litbrl.ctb", "45 134 135 234 13 2456 1 0", "\u041c\u043e\u0441\u043a\u0432\u0430 ",
              "capital sign: dots 4 5"}));

// The digits differ from the other suites: after dot 6 the letter cells a and b carry an added dot
// 6, so 1 becomes 1 6 and 2 becomes 1 2 6. The last two rows use the contracted table, where b
// alone is a word but café is still spelled out.
INSTANTIATE_TEST_SUITE_P(French, LouisTables, ::testing::Values(
    TableCase{"fr-bfu-comp6.utb", "14 1 124 123456 0", "caf\u00e9 ", "e acute: dots 1 2 3 4 5 6"},
    TableCase{"fr-bfu-comp6.utb", "124 1235 1 1345 12346 1 24 234 0", "fran\u00e7ais ", "c cedilla: dots 1 2 3 4 6"},
    TableCase{"fr-bfu-comp6.utb", "46 14 0", "C ", "majuscule: dots 4 6"},
    TableCase{"fr-bfu-comp6.utb", "6 16 126 0", "12 ", "dot 6, then the Antoine digits"},
    TableCase{"fr-bfu-comp6.utb", "1 345 12 0", "a@b ", "at sign: dots 3 4 5"},
    TableCase{"fr-bfu-g2.ctb", "12 0", "bien ", "abrege: b standing alone is bien"},
    TableCase{"fr-bfu-g2.ctb", "14 1 124 123456 0", "caf\u00e9 ", "letters without abbreviation"}));

TEST(LouisTable, ContractedWordWaitsUncontractedCellsDoNot) {
    const auto g2 = LouisTable::Open("en-ueb-g2.ctb");
    const auto g1 = LouisTable::Open("en-ueb-g1.ctb");
    ASSERT_TRUE(g2.table && g1.table);
    // Both tables stay open together and get the same chords, so any difference in the outcome
    // comes from the table.
    for (const auto* table : {g2.table.get(), g1.table.get()}) {
        EngineRig rig;
        rig.engine.UseBrailleTable(table);
        rig.Chords("ABCDF ABCDEF");
        rig.Forget();
        rig.Chords("AB");  // b: "but" once the word ends, in grade 2
        // No space has been sent yet. Grade 1 must already have typed b, while grade 2 must have
        // typed nothing, since text typed too early would have to be taken back when the word
        // turns out to be "but".
        EXPECT_EQ(rig.Typed(), table == g1.table.get() ? std::vector<std::string>{"b"}
                                                         : std::vector<std::string>{});
    }
}

// Cells are given as bit masks, dot 1 being 1, dot 2 being 2, dot 3 being 4 and so on to 32 for
// dot 6. So 3 is dots 1 2, and 60 is 4 + 8 + 16 + 32, dots 3 4 5 6. The second argument says
// whether the word has ended.
TEST(LouisTable, IndicatorsWaitAndMeaninglessCellsAreUntranslatable) {
    const auto g2 = LouisTable::Open("en-ueb-g2.ctb");
    ASSERT_TRUE(g2.table);
    using Kind = BackTranslation::Kind;
    EXPECT_EQ(g2.table->BackTranslate({32}, false).kind, Kind::AwaitingMore);  // capital sign
    // The capital sign waits while more cells may follow; once the word has ended nothing can
    // follow it, so the answer changes from waiting to untranslatable.
    EXPECT_EQ(g2.table->BackTranslate({3, 32}, true).kind, Kind::Untranslatable);  // capital sign at the end
    EXPECT_EQ(g2.table->BackTranslate({60}, false).kind, Kind::AwaitingMore);  // number sign
    EXPECT_EQ(g2.table->BackTranslate({3}, true).kind, Kind::Text);
    EXPECT_TRUE(g2.table->Contracted());
    const auto g1 = LouisTable::Open("en-ueb-g1.ctb");
    ASSERT_TRUE(g1.table);
    EXPECT_FALSE(g1.table->Contracted());
}

// The way out, the number sign then all six dots, with a word pending: the
// word is typed, the number sign never, also where it is a character of
// its own (the digit 0 in French computer Braille).
TEST(LouisTable, LeavingTypesThePendingWordAndKeepsWhatWasTyped) {
    // The first two rows leave with a cell still unspaced. In the third the 0 has already ended
    // the word, so the number sign opens a new one and must vanish without taking the typed space
    // with it.
    const struct {
        const char* table;
        const char* dots;
        const char* typed;
    } cases[] = {{"en-ueb-g2.ctb", "12 3456 123456", "but"}, {"fr-bfu-comp6.utb", "1 3456 123456", "a"},
                   {"fr-bfu-comp6.utb", "1 0 3456 123456", "a "}};
    for (const auto& c : cases) {
        const auto opened = LouisTable::Open(c.table);
        ASSERT_TRUE(opened.table) << opened.error;
        EngineRig rig;
        rig.engine.UseBrailleTable(opened.table.get());
        rig.Chords("ABCDF ABCDEF");
        rig.Forget();
        // No space is sent after the word, so in grade 2 "but" can appear only because leaving the
        // mode finishes it.
        rig.Chords(ChordsOfDots(c.dots));
        EXPECT_EQ(Joined(rig.Typed()), c.typed) << c.table;
        EXPECT_EQ(rig.engine.BrailleMode, 0) << c.table;
        // The rig's record was cleared after the mode was entered, so the one beep counted here
        // belongs to leaving it.
        EXPECT_EQ(rig.Of("beep").size(), 1u) << c.table;
    }
}

// With every table listed, the way out types nothing: after a
// word and a space, the number sign and all six dots leave the mode, and
// whatever the number sign means in the table (a digit 0, a letter) is not
// typed.
TEST(LouisTable, TheWayOutTypesNothingWithAnyListedTable) {
    // The tables come from the liblouis installed on the machine, so their number and names can
    // vary; the trace names the table at fault.
    for (const BrailleTableInfo& info : BrailleTables()) {
        SCOPED_TRACE(info.name);
        const auto opened = LouisTable::Open(info.name);
        ASSERT_NE(opened.table, nullptr) << opened.error;
        EngineRig rig;
        rig.engine.UseBrailleTable(opened.table.get());
        rig.Chords("ABCDF ABCDEF A AB");
        rig.engine.PressBrailleKey(BrailleKey::Space);
        // A copy of the record takes the place of Forget: what A, AB and the space give differs
        // from table to table, so the test compares before and after and expects no fixed text.
        const std::vector<std::string> before = rig.Typed();
        rig.Chords(ChordsOfDots("3456 123456"));
        EXPECT_EQ(rig.Typed(), before);
        EXPECT_EQ(rig.engine.BrailleMode, 0);
    }
}

// Listing lets liblouis free every table it compiled: the one in use
// still reads its cells afterwards.
TEST(LouisTable, ATableInUseStillReadsAfterTheList) {
    const auto opened = LouisTable::Open("en-ueb-g2.ctb");
    ASSERT_TRUE(opened.table);
    EngineRig rig;
    rig.engine.UseBrailleTable(opened.table.get());
    // The chord AB is left pending on purpose, so that the table has to be read again after the
    // listing below.
    rig.Chords("ABCDF ABCDEF AB");
    EXPECT_FALSE(BrailleTables().empty());
    // The space ends the word, and this is where the table must turn the cell into "but". Moving
    // it before the listing would leave the test with nothing to prove.
    rig.engine.PressBrailleKey(BrailleKey::Space);
    EXPECT_EQ(Joined(rig.Typed()), "but ");
}

struct RefusedCase {
    const char* name;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTables : public ::testing::TestWithParam<RefusedCase> {};

// A refusal has a fixed form: no table, a single line, the name in quotes as it was given, and the
// reason. An empty name still shows its pair of quotes.
TEST_P(RefusedTables, OneLineNamingTheTable) {
    const RefusedCase& c = GetParam();
    const auto opened = LouisTable::Open(c.name);
    EXPECT_EQ(opened.table, nullptr);
    EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(std::string("Braille table '") + c.name + "'"), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(c.says), std::string::npos) << opened.error;
}

// The path, the comma-separated pair and the empty name share one message about the form of the
// name; a plain file name that is not found gets a different one.
INSTANTIATE_TEST_SUITE_P(Names, RefusedTables, ::testing::Values(
    RefusedCase{"no-such-table.ctb", "Cannot resolve table 'no-such-table.ctb'"},
    RefusedCase{"../etc/passwd", "give a table's file name"},
    RefusedCase{"en-ueb-g1.ctb,en-ueb-g2.ctb", "give a table's file name"},
    RefusedCase{"", "give a table's file name"}));

TEST(LouisTable, TableThatDoesNotCompileSaysWhatLiblouisSaid) {
    // liblouis takes its search path from this variable. It is unset right after the opening, so
    // that later tests in the same process look in the usual place again.
    setenv("LOUIS_TABLEPATH", BROKEN_TABLES_DIR, 1);
    const auto opened = LouisTable::Open("broken.ctb");
    unsetenv("LOUIS_TABLEPATH");
    EXPECT_EQ(opened.table, nullptr);
    EXPECT_NE(opened.error.find("Braille table 'broken.ctb': "), std::string::npos) << opened.error;
    // The offending word has to come through from liblouis's own message; a bare report that the
    // table failed would not pass.
    EXPECT_NE(opened.error.find("nosuchopcode"), std::string::npos) << opened.error;
    EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
}

// The newline in front ties a match to the start of a line, so a longer name with the same ending
// does not count. The blanks are matched too, so a change of column width fails here.
TEST(LouisTable, ListNamesLanguageAndGrade) {
    const std::string list = BrailleTableList();
    EXPECT_NE(list.find("\nen-ueb-g2.ctb                English              contracted            Unified English "
                        "contracted braille\n"),
              std::string::npos);
    EXPECT_NE(list.find("\nde-g1-detailed.ctb           German               partially contracted  "),
              std::string::npos);
    EXPECT_NE(list.find("\ncs-g1.ctb                    Czech                -"), std::string::npos);  // no metadata
}

// The self-check against tables known to serve and known not to: those
// that fail are left out of the list, listed with the reason when all are
// asked for, and refused by name with one line saying why.
TEST(LouisTable, SelfCheckKeepsWhatServesAndSaysWhyNot) {
    const std::vector<BrailleTableInfo> offered = BrailleTables();
    const std::vector<BrailleTableInfo> every = BrailleTables(true);
    // Returns a pointer into the vector passed in, or null when the name is not there. The vector
    // must outlive the pointer, so pass offered or every and not a temporary list.
    const auto find = [](const std::vector<BrailleTableInfo>& tables, const std::string& name) {
        const auto found = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.name == name; });
        return found == tables.end() ? nullptr : &*found;
    };
    for (const char* good : {"en-ueb-g1.ctb", "en-ueb-g2.ctb", "de-g1-detailed.ctb", "fr-bfu-comp6.utb",
                             "fr-bfu-g2.ctb", "ru-litbrl.ctb", "el.ctb", "cs-g1.ctb", "es-g1.ctb"}) {
        SCOPED_TRACE(good);
        // Stops the test on a missing table, because the next line reads through the pointer.
        ASSERT_NE(find(offered, good), nullptr);
        EXPECT_EQ(find(offered, good)->problem, "");
        EXPECT_NE(LouisTable::Open(good).table, nullptr);
    }
    const struct {
        const char* table;
        const char* why;
    } bad[] = {
        {"de-g2.ctb", "it is made for writing Braille only, not for reading it back (direction: forward)"},
        {"ru-ru-g1.ctb", "it is made for writing Braille only, not for reading it back (direction: forward)"},
        {"cs-comp8.utb", "it is an 8-dot table"},
        {"it.tbl", "it reads dots 1, then 1 2 as \"12\", not as letters"},
        {"bg.utb", "it reads dots 1, then 1 2 as \"12\", not as letters"},
        {"ko-g1.ctb", "it reads its own digit 1 back as \"#1\""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.table);
        // A failing table must be absent from the default list yet present, with its reason, in
        // the full one.
        EXPECT_EQ(find(offered, c.table), nullptr);
        ASSERT_NE(find(every, c.table), nullptr);
        EXPECT_EQ(find(every, c.table)->problem, c.why);
        const auto opened = LouisTable::Open(c.table);
        EXPECT_EQ(opened.table, nullptr);
        // The refusal wraps the same reason the list gives. For cs-comp8.utb the middle of the
        // line reads "for typing on six keys: it is an 8-dot table; --braille-table list", so a
        // change of wording has to be made in both places.
        EXPECT_EQ(opened.error, std::string("Braille table '") + c.table +
                                    "' cannot serve for typing on six keys: " + c.why +
                                    "; --braille-table list lists those that can");
    }
    // Sorted by language first, and by file name among tables of one language; std::tie compares
    // the pairs in that order.
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
        return std::tie(a.language, a.name) < std::tie(b.language, b.name);
    }));
    EXPECT_NE(BrailleTableList(true).find("not for six keys: it is an 8-dot table"), std::string::npos);
    EXPECT_EQ(BrailleTableList().find("not for six keys"), std::string::npos);
}

// The settings window's switch in a running program: taken between
// words, refused with a word pending or for a table that cannot be opened.
TEST(SwitchBrailleTable, BetweenWordsOnlyAndOnlyToATableThatOpens) {
    EngineRig rig;
    // Owns the table while the engine merely points at it, so the two have to change together; the
    // pointer comparison below checks that.
    LouisTable::Opened held;
    ASSERT_TRUE(SwitchBrailleTable(rig.engine, held, "en-ueb-g2.ctb"));
    EXPECT_EQ(rig.engine.BrailleTable()->TableName(), "en-ueb-g2.ctb");
    EXPECT_EQ(rig.engine.BrailleTable(), held.table.get());
    // A failed switch must leave the table in use untouched, and the engine is asked for its name
    // afterwards to show it.
    EXPECT_FALSE(SwitchBrailleTable(rig.engine, held, "no-such-table.ctb"));
    EXPECT_EQ(rig.engine.BrailleTable()->TableName(), "en-ueb-g2.ctb");

    rig.Chords("ABCDF ABCDEF " + ChordsOfDots("125"));  // Braille mode, a word begun
    rig.Forget();
    EXPECT_FALSE(SwitchBrailleTable(rig.engine, held, "de-g1.ctb"));
    // The refused switch must not push out the pending h either: the word stays as it was until
    // the user ends it.
    EXPECT_TRUE(rig.Typed().empty());
    EXPECT_EQ(rig.engine.BrailleTable()->TableName(), "en-ueb-g2.ctb");
    rig.Chords(ChordsOfDots("0"));  // the word ends
    // The empty name means no table at all: the engine's pointer becomes null and held gives up
    // the table it owned.
    ASSERT_TRUE(SwitchBrailleTable(rig.engine, held, ""));
    EXPECT_EQ(rig.engine.BrailleTable(), nullptr);
    EXPECT_EQ(held.table, nullptr);
}

}  // namespace
}  // namespace drev::testing
