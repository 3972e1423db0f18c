// The engine with a layout of one's own: the layout's cells typed as the
// built-in ones are, the mode chords and Braille as they always are.
#include "tests/engine/engine_rig.h"
#include "tests/support/scoped_layout.h"

#include <gtest/gtest.h>

namespace drev::testing {
namespace {

constexpr std::string_view Polish =
    "AC letters \xC5\x82\n"     // ł
    "AC capitals \xC5\x81\n"    // Ł
    "ACD letters \xC3\x9F\n"    // ß, which Windows-1252 has
    "ABEF letters \xC5\xBC\n"   // ż on a row of special characters
    "ABEF capitals \xC5\xBB\n"  // Ż
    "AD letters w\n"            // a moving key made a letter
    "AD capitals W\n"
    "ABDF letters x\n";         // a control key made a letter

TEST(LayoutEngine, TypesTheLayoutsCellsAndTheRestAsBuiltIn) {
    ScopedLayout layout(Polish);
    EngineRig rig;
    rig.Chords("AC ACD ABEF A ACE ABCDE");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"\xC5\x82", "\xDF", "\xC5\xBC", "a", "\xE4", "{ESC}"}));
}

TEST(LayoutEngine, LatchesActOnTheLayoutsCells) {
    ScopedLayout layout(Polish);
    EngineRig rig;
    rig.Chords("BE AC A");  // Shift once: a capital, then a small letter
    rig.Chords("BE ABEF A");  // on a row of special characters too
    rig.Chords("ABCDF AC");  // Ctrl
    rig.Chords("ABCDF ABCEF ABEF");  // Ctrl and Alt
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"\xC5\x81", "a", "\xC5\xBB", "a", "^(\xC5\x82)",
                                                     "%(^(\xC5\xBC))"}));
}

TEST(LayoutEngine, ChangedMovingKeysTypeTheirCellNotASelection) {
    ScopedLayout layout(Polish);
    EngineRig rig;
    rig.Chords("BE AD A BE CF");  // AD is the layout's; CF still selects
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"W", "a", "+{DOWN}"}));
}

TEST(LayoutEngine, ModeChordsAndBrailleStayAsTheyAre) {
    ScopedLayout layout(Polish);
    EngineRig rig;
    rig.Chords("ABCDEF A ABCDEF");       // 123 mode and back
    rig.Chords("ABCDF ABCDEF AB AC");    // Braille mode: its own cells
    rig.Chords("CDEF ABCDEF AC");        // the way out, then the layout again
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"1", "b", "k", "#", "\xC5\x82"}));
    EXPECT_EQ(rig.engine.BrailleMode, 0);
}

TEST(LayoutEngine, TheTypingTestCountsTheLayoutsText) {
    ScopedLayout layout(Polish);
    EngineRig rig;
    rig.engine.TypingTestOn = 1;
    rig.Chords("ABEF ABDF AD ACDE ABCDE");  // ż, x, w count; ^ and Esc do not
    EXPECT_EQ(rig.engine.TypedCount, 3);
}

// The settings window's choice in the running program: the tables built
// again between two ticks; the modes the chords set stay.
TEST(LayoutEngine, ALayoutChosenWhileRunningTakesTheNextChord) {
    EngineRig rig;
    rig.Chords("ABCDEF AC");  // 123 mode: ")"
    {
        ScopedLayout layout(Polish);
        rig.engine.BuildChordTables();
        rig.Chords("AC ABCDEF AC");  // still 123 mode; then abc: the layout's ł
    }
    rig.engine.BuildChordTables();
    rig.Chords("AC");
    EXPECT_EQ(rig.Typed(), (std::vector<std::string>{"{)}", "{)}", "\xC5\x82", "\xFC"}));
}

TEST(LayoutEngine, TheBuiltInLayoutComesBackWhole) {
    ChordTables builtIn;
    FillChordTables(builtIn);
    {
        ScopedLayout layout(Polish);
        ChordTables changed;
        FillChordTables(changed);
        EXPECT_NE(changed.LayoutText, builtIn.LayoutText);
    }
    ChordTables again;
    FillChordTables(again);
    EXPECT_EQ(again.LayoutText, builtIn.LayoutText);
    EXPECT_EQ(again.LayoutMark, builtIn.LayoutMark);
}

}  // namespace
}  // namespace drev::testing
