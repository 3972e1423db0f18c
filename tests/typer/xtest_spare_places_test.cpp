// The places on spare keycodes: a binding in use keeps its place, free
// places go first (the group in effect first, then level by level, keycode
// by keycode), and a place gets another character only once its last use
// is old enough for every client to have read it.
#include <gtest/gtest.h>

#include "platform/typer/x11/xtest_spare_places.h"

#include <algorithm>
#include <tuple>

namespace drev {
namespace {

using namespace std::chrono_literals;
using Clock = SparePlacePool::Clock;

const SpareBinding kEAcute{0xE9, 0xC9};  // é É: two levels
const SpareBinding kEuro{0x20AC, 0};       // €: one level

SpareBinding Single(unsigned long keysym) { return {keysym, 0}; }

TEST(SparePlacePoolTest, PairsTakeTwoLevelsSinglesOneAndEachKeepsItsPlace) {
    SparePlacePool pool({93, 97}, 4);
    EXPECT_EQ(pool.Lend(kEuro)->place, (SparePlace{93, 0, 0}));
    EXPECT_EQ(pool.Lend(Single('x'))->place, (SparePlace{97, 0, 0})) << "the first level of every keycode first";
    const auto pair = pool.Lend(kEAcute);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->place, (SparePlace{93, 0, 2})) << "a pair needs two free levels side by side";
    EXPECT_TRUE(pair->needsBinding);
    EXPECT_EQ(pool.Lend(Single('y'))->place, (SparePlace{93, 0, 1})) << "a single fills the level left";
    const SpareBinding f13{0xFFCA, 0, true};
    EXPECT_EQ(pool.Lend(f13)->place, (SparePlace{93, 1, 0})) << "a plain binding takes a first level only";

    const auto again = pool.Lend(kEAcute);
    EXPECT_FALSE(again->needsBinding);
    EXPECT_EQ(again->place, pair->place);
    EXPECT_EQ(pool.GroupsOf(93), (std::vector<std::vector<unsigned long>>{{0x20AC, 'y', 0xE9, 0xC9}, {0xFFCA, 0, 0, 0}}));
    EXPECT_EQ(pool.GroupsOf(97), (std::vector<std::vector<unsigned long>>{{'x', 0, 0, 0}}));

    std::vector<int> back = pool.TakeBackAll();
    EXPECT_EQ(back, (std::vector<int>{93, 97}));
    EXPECT_FALSE(pool.AnyBound());
    EXPECT_TRUE(pool.Lend(kEAcute)->needsBinding);
}

// A key in use (a media key) lends the groups after its own: its places
// come only after every spare keycode's, and never in the group it keeps.
TEST(SparePlacePoolTest, AKeyInUseLendsOnlyItsFurtherGroupsAndOnlyAfterTheSpareKeycodes) {
    SparePlacePool pool({93}, 2);
    pool.AddKeysInUse({121}, 1, 1);
    EXPECT_EQ(pool.KeptGroups(121), 1);
    EXPECT_EQ(pool.KeptGroups(93), 0);
    std::vector<SparePlace> places;
    for (unsigned long keysym = 0x4E00; keysym < 0x4E00 + 14; ++keysym) places.push_back(pool.Lend(Single(keysym))->place);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(places[i].keycode, 93) << "place " << i;
    for (std::size_t i = 8; i < 14; ++i) {
        EXPECT_EQ(places[i].keycode, 121) << "place " << i;
        EXPECT_GE(places[i].group, 1) << "place " << i << " in the group the key keeps";
    }
    EXPECT_EQ(pool.GroupsOf(121), (std::vector<std::vector<unsigned long>>{
                                      {0, 0}, {0x4E08, 0x4E09}, {0x4E0A, 0x4E0B}, {0x4E0C, 0x4E0D}}));
}

// On a keymap of several layouts a key in use shows its own group in each
// layout's: it lends only the groups after the layouts', and none on four.
TEST(SparePlacePoolTest, AKeyInUseLendsOnlyTheGroupsAfterTheLayouts) {
    struct Row {
        int layouts;
        std::vector<int> lentGroups;
    };
    for (const Row& row : {Row{1, {1, 2, 3}}, Row{2, {2, 3}}, Row{3, {3}}, Row{4, {}}}) {
        SparePlacePool pool({}, 2, row.layouts - 1);  // the last layout locked
        pool.AddKeysInUse({121}, 1, row.layouts);
        EXPECT_EQ(pool.KeptGroups(121), 1);
        EXPECT_EQ(pool.OwnGroupsUpTo(121), row.layouts);
        std::vector<int> groups;
        for (unsigned long keysym = 0x4E00; keysym < 0x4E00 + 8; ++keysym) {
            const auto lease = pool.Lend(Single(keysym));
            if (!lease) break;
            if (std::find(groups.begin(), groups.end(), lease->place.group) == groups.end())
                groups.push_back(lease->place.group);
        }
        std::sort(groups.begin(), groups.end());
        EXPECT_EQ(groups, row.lentGroups) << row.layouts << " layouts";
    }
}

// A batch of bindings made for one keymap write never takes a place back
// from another binding of the same batch: it stops where the places end.
TEST(SparePlacePoolTest, ABatchKeepsItsOwnPlaces) {
    SparePlacePool pool({93}, 2, 0, 100ms);
    const Clock::time_point start = Clock::now();
    for (unsigned long c = 0; c < 8; ++c) pool.Lend(Single(0x4E00 + c), start);
    const Clock::time_point batch = start + 10ms;
    std::vector<SparePlace> places;
    for (unsigned long c = 0; c < 8; ++c) {
        const auto lease = pool.Lend(Single(0x4F00 + c), batch, false, batch);
        ASSERT_TRUE(lease) << c;
        EXPECT_EQ(lease->usableAt, start + 100ms) << "waits for the place's last use";
        places.push_back(lease->place);
    }
    EXPECT_FALSE(pool.Lend(Single(0x5000), batch, false, batch)) << "a place of the batch was taken back";
    std::sort(places.begin(), places.end(), [](const SparePlace& a, const SparePlace& b) {
        return std::tie(a.group, a.level) < std::tie(b.group, b.level);
    });
    EXPECT_EQ(std::unique(places.begin(), places.end()), places.end()) << "two bindings of the batch on one place";
    EXPECT_TRUE(pool.Lend(Single(0x5000), batch + 1ms)) << "outside a batch, the oldest place is taken back";
}

// Two keycodes of two levels hold sixteen characters, the group in effect
// first, level by level; the seventeenth takes the place used longest ago, and not before
// the hold is over.
TEST(SparePlacePoolTest, EveryGroupAndLevelIsUsedBeforeAPlaceIsTakenBack) {
    SparePlacePool pool({93, 97}, 2, 1, 100ms);
    const Clock::time_point start = Clock::now();
    std::vector<SparePlace> places;
    for (unsigned long c = 0; c < 16; ++c) {
        const auto lease = pool.Lend(Single(0x4E00 + c), start + std::chrono::milliseconds(c));
        ASSERT_TRUE(lease);
        EXPECT_EQ(lease->usableAt, start + std::chrono::milliseconds(c)) << c;
        places.push_back(lease->place);
    }
    EXPECT_EQ(places[0], (SparePlace{93, 1, 0})) << "the group in effect goes first";
    EXPECT_EQ(places[1], (SparePlace{97, 1, 0}));
    EXPECT_EQ(places[2], (SparePlace{93, 1, 1})) << "the first level of every keycode goes first";
    EXPECT_EQ(places[4].group, 2);
    EXPECT_EQ(places[15], (SparePlace{97, 0, 1}));
    EXPECT_EQ(pool.GroupsOf(93).size(), 4u);

    pool.Lend(Single(0x4E00), start + 20ms);  // the first is the most recent now
    const auto next = pool.Lend(Single('z'), start + 21ms);
    EXPECT_EQ(next->place, places[1]);
    EXPECT_TRUE(next->needsBinding);
    EXPECT_EQ(next->usableAt, start + 101ms) << "rebound before its last character can have been read";
    EXPECT_FALSE(pool.Lend(Single('w'), start + 22ms, true)) << "nothing is usable now";
    EXPECT_TRUE(pool.Lend(Single(0x4E01), start + 200ms)->needsBinding) << "its place went to z";
}

// A place freed when its pair was taken back still waits out the pair's
// last use.
TEST(SparePlacePoolTest, APlaceFreedByATakenBackBindingStillWaits) {
    SparePlacePool pool({93}, 2, 0, 100ms);
    const Clock::time_point start = Clock::now();
    for (unsigned long group = 0; group < 4; ++group)
        pool.Lend({0xE0ul + group, 0xC0ul + group}, start + std::chrono::milliseconds(group));
    const auto single = pool.Lend(Single('x'), start + 10ms);  // takes half of the first pair
    EXPECT_EQ(single->place, (SparePlace{93, 0, 0}));
    const auto other = pool.Lend(Single('y'), start + 11ms);
    EXPECT_EQ(other->place, (SparePlace{93, 0, 1}));
    EXPECT_EQ(other->usableAt, start + 100ms) << "the level the pair left was reused at once";
}

TEST(SparePlacePoolTest, AfterAKeymapChangeOnlyBindingsStillInPlaceStay) {
    SparePlacePool empty;
    EXPECT_FALSE(empty.Lend(kEuro));

    SparePlacePool pool({120, 121, 122});  // two levels: a pair fills a keycode's group
    const SpareBinding x{'x', 'X'}, y{'y', 'Y'};
    const int xKey = pool.Lend(x)->place.keycode;
    const int yKey = pool.Lend(y)->place.keycode;
    ASSERT_NE(xKey, yKey);
    pool.Update({xKey, yKey, 130}, {xKey});  // y's binding was overwritten, 122 is taken, 130 is new
    EXPECT_FALSE(pool.Lend(x)->needsBinding);
    EXPECT_TRUE(pool.Contains(130));
    EXPECT_FALSE(pool.Contains(122));
    EXPECT_EQ(pool.BoundKeycodes(), std::vector<int>{xKey});
    EXPECT_TRUE(pool.Lend(y)->needsBinding);
}

// Keycodes another typer holds: never lent while withdrawn, kept over a
// keymap change, lent again once readmitted; one listed twice (empty and
// claimed by another) is one keycode.
TEST(SparePlacePoolTest, WithdrawnKeycodesWaitForReadmissionAndDuplicatesAreOne) {
    SparePlacePool pool({120, 121, 121});
    pool.Withdraw(121);
    EXPECT_TRUE(pool.AnyWithdrawn());
    EXPECT_EQ(pool.Lend(Single('x'))->place.keycode, 120);
    EXPECT_EQ(pool.Lend(Single('y'))->place.keycode, 120) << "a withdrawn keycode was lent";
    pool.Update({120}, {120});
    EXPECT_TRUE(pool.Contains(121)) << "a withdrawn keycode is still no key of the layout";
    EXPECT_FALSE(pool.Readmit({122}));
    EXPECT_TRUE(pool.Readmit({121}));
    EXPECT_EQ(pool.Lend(Single('z'))->place.keycode, 121);
    pool.Withdraw(120);
    pool.Withdraw(121);
    EXPECT_FALSE(pool.Lend(Single('v'))) << "every keycode is withdrawn";
}

}  // namespace
}  // namespace drev
