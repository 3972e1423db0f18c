// The pool of spare keycodes: a binding in use keeps its keycode, free
// keycodes go first, and the least recently used binding is taken back.
#include <gtest/gtest.h>

#include "xtest_keymap.h"

namespace drev {
namespace {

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
    std::vector<int> back = pool.TakeBackAll();
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (std::vector<int>{93, 97}));
    EXPECT_FALSE(pool.AnyBound());
    EXPECT_TRUE(pool.Lend(0xFC)->needsBinding);
}

TEST(SpareKeycodePoolTest, TheLeastRecentlyUsedBindingIsReusedWhenAllAreLent) {
    SpareKeycodePool pool({93, 97, 103});
    int a = pool.Lend('a')->keycode;
    int b = pool.Lend('b')->keycode;
    int c = pool.Lend('c')->keycode;
    pool.Lend('a');  // a is now the most recent; b the oldest
    auto d = pool.Lend('d');
    EXPECT_EQ(d->keycode, b);
    EXPECT_TRUE(d->needsBinding);
    EXPECT_TRUE(pool.Lend('b')->needsBinding) << "b lost its keycode to d";
    EXPECT_EQ(pool.Lend('a')->keycode, a);
    (void)c;
}

TEST(SpareKeycodePoolTest, ForgottenAndMissingKeycodes) {
    SpareKeycodePool empty;
    EXPECT_FALSE(empty.Lend('x'));

    SpareKeycodePool pool({120});
    pool.Lend('x');
    pool.Forget(120);
    EXPECT_FALSE(pool.AnyBound());
    EXPECT_TRUE(pool.Contains(120));
    EXPECT_FALSE(pool.Contains(121));
}

}  // namespace
}  // namespace drev
