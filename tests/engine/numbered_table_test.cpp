// The table the engine's tables are made of: a number reaches the entry it
// names, counted from the table's first number, and a number outside the
// table ends the program instead of reaching memory beside it.
#include "engine/numbered_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drev::testing {
namespace {

using ModeRows = NumberedTable<std::string, 59, 63>;

TEST(NumberedTable, EachNumberNamesItsOwnEntryFromTheFirstNumberOn) {
    const ModeRows rows{"59", "60", "61", "62", "63"};
    for (int row = 59; row <= 63; ++row) EXPECT_EQ(rows[row], std::to_string(row));
    EXPECT_EQ(*rows.begin(), "59");
    EXPECT_EQ(rows.size(), 5u);

    NumberedTable<NumberedTable<int, 1, 3>, 0, 2> grid{};
    grid[2][3] = 23;
    grid[0][1] = 1;
    EXPECT_EQ(grid.entries.back().entries.back(), 23) << "the last number is the last entry";
    EXPECT_EQ(grid.entries.front().entries.front(), 1) << "the first number is the first entry";
}

TEST(NumberedTable, TellsWhichNumbersItHolds) {
    struct Case { int number; bool held; };
    for (const Case c : {Case{58, false}, Case{59, true}, Case{63, true}, Case{64, false}, Case{-59, false}})
        EXPECT_EQ(ModeRows::Holds(c.number), c.held) << c.number;
}

TEST(NumberedTableDeathTest, ANumberOutsideTheTableEndsTheProgram) {
    ModeRows rows{};
    const ModeRows& constRows = rows;
    for (const int number : {58, 64, 0, -1}) {
        EXPECT_DEATH(rows[number] = "beside", "") << number;
        EXPECT_DEATH((void)constRows[number].size(), "") << number;
    }
}

TEST(NumberedTableDeathTest, AVectorReadByASignedNumberIsCheckedAsATableIs) {
    std::vector<unsigned long> levels{10, 11};
    EXPECT_EQ(EntryAt(levels, 0), 10u);
    EntryAt(levels, 1) = 12;
    EXPECT_EQ(levels[1], 12u);
    EXPECT_DEATH(EntryAt(levels, 2) = 0, "");
    EXPECT_DEATH(EntryAt(levels, -1) = 0, "");
}

}  // namespace
}  // namespace drev::testing
