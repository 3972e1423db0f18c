// The pool of spare keycodes: a binding in use keeps its keycode, free
// keycodes go first, and a bound keycode gets another character only once
// its last use is old enough for every client to have read it.
#include <gtest/gtest.h>

#include "xtest_keymap.h"

namespace drev {
namespace {

using namespace std::chrono_literals;
using Clock = SpareKeycodePool::Clock;

TEST(SpareKeycodePoolTest, ABindingKeepsItsKeycodeUntilTakenBack) {
    SpareKeycodePool pool({93, 97});
    auto first = pool.Lend(0xFC);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->needsBinding);
    auto again = pool.Lend(0xFC);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->keycode, first->keycode);
    EXPECT_FALSE(again->needsBinding);

    auto other = pool.Lend(0xBD);
    ASSERT_TRUE(other);
    EXPECT_NE(other->keycode, first->keycode) << "a free keycode must go before a bound one";

    EXPECT_TRUE(pool.AnyBound());
    std::vector<SpareKeycodePool::Bound> back = pool.TakeBackAll();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].keycode + back[1].keycode, 93 + 97);
    EXPECT_FALSE(pool.AnyBound());
    EXPECT_TRUE(pool.Lend(0xFC)->needsBinding);
}

// Three keycodes, four characters typed one after the other: the fourth
// takes the keycode used longest ago, and not before the hold is over.
TEST(SpareKeycodePoolTest, AKeycodeIsReusedOnlyOnceItsLastUseIsAHoldOld) {
    SpareKeycodePool pool({93, 97, 103}, 100ms);
    const Clock::time_point start = Clock::now();
    int a = pool.Lend('a', start)->keycode;
    int b = pool.Lend('b', start + 1ms)->keycode;
    pool.Lend('c', start + 2ms);
    EXPECT_EQ(pool.Lend('a', start + 3ms)->usableAt, start + 3ms);  // a is now the most recent; b the oldest

    auto d = pool.Lend('d', start + 4ms);
    EXPECT_EQ(d->keycode, b);
    EXPECT_TRUE(d->needsBinding);
    EXPECT_EQ(d->usableAt, start + 101ms) << "rebound before its last character can have been read";

    auto late = pool.Lend('e', start + 500ms);  // c's keycode, idle long enough
    EXPECT_EQ(late->usableAt, start + 500ms);
    auto bAgain = pool.Lend('b', start + 501ms);
    EXPECT_TRUE(bAgain->needsBinding) << "b lost its keycode to d";
    EXPECT_EQ(bAgain->keycode, a) << "a's keycode is the one used longest ago";
}

TEST(SpareKeycodePoolTest, AfterAKeymapChangeOnlyBindingsStillInPlaceStay) {
    SpareKeycodePool empty;
    EXPECT_FALSE(empty.Lend('x'));

    SpareKeycodePool pool({120, 121, 122});
    const int x = pool.Lend('x')->keycode;
    const int y = pool.Lend('y')->keycode;
    pool.Update({x, y, 130}, {x});  // y's binding was overwritten, 122 is taken, 130 is new
    EXPECT_FALSE(pool.Lend('x')->needsBinding);
    EXPECT_TRUE(pool.Contains(130));
    EXPECT_FALSE(pool.Contains(122));
    std::vector<SpareKeycodePool::Bound> bound = pool.Bindings();
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].keycode, x);
    EXPECT_TRUE(pool.Lend('y')->needsBinding);
}

// Keycodes another typer holds: never lent while withdrawn, kept over a
// keymap change, lent again once readmitted; one listed twice (empty and
// claimed by another) is one keycode, never two bindings.
TEST(SpareKeycodePoolTest, WithdrawnKeycodesWaitForReadmissionAndDuplicatesAreOne) {
    SpareKeycodePool pool({120, 121, 121});
    pool.Withdraw(121);
    EXPECT_TRUE(pool.AnyWithdrawn());
    EXPECT_EQ(pool.Lend('x')->keycode, 120);
    EXPECT_EQ(pool.Lend('y')->keycode, 120) << "a withdrawn keycode was lent";
    pool.Update({120}, {120});
    EXPECT_TRUE(pool.Contains(121)) << "a withdrawn keycode is still no key of the layout";
    EXPECT_FALSE(pool.Readmit({122}));
    EXPECT_TRUE(pool.Readmit({121}));
    EXPECT_EQ(pool.Lend('z')->keycode, 121);
    pool.Lend('w', Clock::now() + 2s);
    EXPECT_EQ(pool.Bindings().size(), 2u) << "keycode 121 holds two bindings";
    pool.Withdraw(120);
    pool.Withdraw(121);
    EXPECT_FALSE(pool.Lend('v')) << "every keycode is withdrawn";
}

}  // namespace
}  // namespace drev
