// The choices the running program takes at once from its settings window:
// a layout or Braille table that can be had is the engine's the moment it
// is chosen; one that cannot be had changes nothing.
#include "app/running_choices.h"
#include "engine/layout/chord_layout.h"
#include "platform/port/simulated/simulated_port.h"
#include "tests/port/engine_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace drev {
namespace {

struct RunningChoicesTest : ::testing::Test {
    RunningChoicesTest() { setenv("DREV_SHIPPED_LAYOUTS", DREV_SOURCE_DIR "/layouts", 1); }
    ~RunningChoicesTest() override
    {
        UseLayout(nullptr);
        unsetenv("DREV_SHIPPED_LAYOUTS");
    }

    LouisTable::Opened brailleTable;  // outlives the engine that reads with it
    SimulatedKeyboardPort keyboard;
    testing::StartedEngine started{keyboard};
    SpokenTyper speech{started.world, false};
    RunningChoices choices{started.engine, brailleTable, speech};
};

TEST_F(RunningChoicesTest, ALayoutIsInTheEnginesTablesAtOnceAndOneThatCannotBeHadChangesNothing)
{
    const auto builtIn = started.engine.Tables().LayoutText;
    ASSERT_TRUE(choices.UseLayout("german"));
    const auto german = started.engine.Tables().LayoutText;
    EXPECT_TRUE(german != builtIn);
    EXPECT_FALSE(choices.UseLayout("no-such-layout"));
    EXPECT_TRUE(started.engine.Tables().LayoutText == german);
    EXPECT_TRUE(choices.UseLayout(""));  // the built-in layout
    EXPECT_TRUE(started.engine.Tables().LayoutText == builtIn);
}

TEST_F(RunningChoicesTest, ABrailleTableIsTheEnginesAtOnceAndOneThatCannotBeOpenedChangesNothing)
{
    EXPECT_FALSE(choices.UseBrailleTable("no-such-table.ctb"));
    EXPECT_EQ(started.engine.BrailleTable(), nullptr);
    ASSERT_TRUE(choices.UseBrailleTable("en-ueb-g1.ctb"));
    ASSERT_NE(started.engine.BrailleTable(), nullptr);
    EXPECT_EQ(started.engine.BrailleTable()->TableName(), "en-ueb-g1.ctb");
    EXPECT_FALSE(choices.UseBrailleTable("no-such-table.ctb"));
    EXPECT_EQ(started.engine.BrailleTable()->TableName(), "en-ueb-g1.ctb");
    EXPECT_TRUE(choices.UseBrailleTable(""));  // the program's own
    EXPECT_EQ(started.engine.BrailleTable(), nullptr);
}

}  // namespace
}  // namespace drev
