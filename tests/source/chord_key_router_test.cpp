// The rules every keyboard source shares: which key events close switches,
// toggle chord mode or go on to the application, and that no press is
// left without its release whatever happens between them.
#include "platform/source/chord_key_router.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace drev {
namespace {

using Route = ChordKeyRouter::Route;

// Linux input event codes. The names are the PC keys, not chord keys: in the cases below F closes
// switch A, D closes B and J closes D, while KeyA is an ordinary letter that goes on to the
// application.
constexpr unsigned KeyF = 33, KeyD = 32, KeyJ = 36, KeyA = 30, KeyCtrl = 29, ScrollLock = 70, Pause = 119;

// One key event of a scripted sequence, from one of two keyboards.
struct Event {
    // For 'X' only the device counts; the code is ignored.
    char kind;  // '+' press, '-' release, 'r' repeat, 'X' the keyboard is forgotten
    unsigned code = 0;
    int device = 1;
    // Set by hand on each event: a scripted press of KeyCtrl does not turn it on for the events
    // after it. Releases ignore it.
    bool modifier = false;  // a modifier other than Caps Lock and Num Lock is held
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// Route added later.
const char* RouteName(Route route) {
    switch (route) {
    case Route::Chord: return "chord";
    case Route::Toggle: return "toggle";
    case Route::Braille: return "braille";
    case Route::Pass: return "pass";
    case Route::Drop: return "drop";
    }
    return "?";
}

// The keys held on the wiring (a key let go may stay closed for the next
// scan, the wiring's own rule).
std::string Switches(const SimulatedKeyboardPort& wiring) {
    std::string closed;
    // Chord keys 1 to 6 become the letters A to F, so key 4 gives 'A' + 4 - 1 = 'D'. They come out
    // in key order, whatever the order of the presses.
    for (int key = 1; key <= 6; ++key)
        if (wiring.KeyHeld(key)) closed += static_cast<char>('A' + key - 1);
    return closed.empty() ? "-" : closed;
}

// Each event's route and the keys held on the wiring after it: "chord A".
std::vector<std::string> RouteAll(const std::vector<Event>& events, unsigned toggle = ScrollLock) {
    // Each script gets its own wiring and router, so no held key or suspended mode leaks into the
    // next. The wiring is declared first because the router works on it and must be destroyed
    // before it.
    SimulatedKeyboardPort wiring;
    ChordKeyRouter router(wiring, toggle);
    std::vector<std::string> steps;
    for (const Event& e : events) {
        std::string route;
        if (e.kind == '+') route = RouteName(router.Press(e.device, e.code, e.modifier));
        // A release carries no modifier flag, so its route has to follow from what the router
        // remembers of the press.
        if (e.kind == '-') route = RouteName(router.Release(e.device, e.code));
        if (e.kind == 'r') route = RouteName(router.Repeat(e.device, e.code, e.modifier));
        if (e.kind == 'X') {
            std::ostringstream passed;
            // Each code is followed by a blank and another one comes before the switches, which is
            // why the expected text "forget 30  D" has two.
            for (unsigned code : router.ForgetDevice(e.device)) passed << code << ' ';
            route = "forget " + passed.str();
        }
        // The switches and the mode are read after the event, so a step shows its effect: the
        // press that suspends chord mode already reads "toggle - (off)".
        steps.push_back(route + " " + Switches(wiring) + (router.ChordModeOn() ? "" : " (off)"));
    }
    return steps;
}

TEST(ChordKeyRouterTest, RoutesEachKeyEvent) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> steps;
        // Last in the struct, so that a case can leave it out and get Scroll Lock.
        unsigned toggle = ScrollLock;
    };
    // One script traced, the toggle while a chord key is held: F closes A, the toggle suspends
    // chord mode but leaves A closed, J now passes, F's release is dropped and opens A, and J's
    // release passes because its press did.
    const Case cases[] = {
        {"a chord key closes its switch until released",
         {{'+', KeyF}, {'+', KeyJ}, {'-', KeyF}, {'-', KeyJ}},
         {"chord A", "chord AD", "drop D", "drop -"}},
        {"other keys go on, rolled into a chord as well",
         {{'+', KeyA}, {'-', KeyA}, {'+', KeyF}, {'+', KeyA}, {'-', KeyA}, {'-', KeyF}},
         {"pass -", "pass -", "chord A", "pass A", "pass A", "drop -"}},
        {"with a modifier held a chord key goes on, and its release too",
         {{'+', KeyCtrl}, {'+', KeyF, 1, true}, {'r', KeyF, 1, true}, {'-', KeyF}, {'-', KeyCtrl}},
         {"pass -", "pass -", "pass -", "pass -", "pass -"}},
        {"repeats of chord keys go nowhere, of other keys on",
         {{'+', KeyD}, {'r', KeyD}, {'+', KeyA}, {'r', KeyA}, {'-', KeyA}, {'-', KeyD}},
         {"chord B", "drop B", "pass B", "pass B", "pass B", "drop -"}},
        {"a repeat whose press was never seen closes nothing",
         {{'r', KeyF}, {'r', KeyA}},
         {"drop -", "pass -"}},
        {"the toggle suspends: the six keys go on; again: they are chord keys",
         {{'+', ScrollLock}, {'r', ScrollLock}, {'-', ScrollLock}, {'+', KeyF}, {'-', KeyF},
          {'+', ScrollLock}, {'-', ScrollLock}, {'+', KeyF}, {'-', KeyF}},
         {"toggle - (off)", "drop - (off)", "drop - (off)", "pass - (off)", "pass - (off)",
          "toggle -", "drop -", "chord A", "drop -"}},
        {"the toggle while a chord key is held: the key keeps its switch to its release",
         {{'+', KeyF}, {'+', ScrollLock}, {'-', ScrollLock}, {'+', KeyJ}, {'-', KeyF}, {'-', KeyJ}},
         {"chord A", "toggle A (off)", "drop A (off)", "pass A (off)", "drop - (off)", "pass - (off)"}},
        {"resumed while a letter key is held: its release still goes on",
         {{'+', ScrollLock}, {'-', ScrollLock}, {'+', KeyJ}, {'+', ScrollLock}, {'-', KeyJ}},
         {"toggle - (off)", "drop - (off)", "pass - (off)", "toggle -", "pass -"}},
        {"with a modifier the toggle key goes on",
         {{'+', ScrollLock, 1, true}, {'-', ScrollLock}},
         {"pass -", "pass -"}},
        {"another toggle key", {{'+', ScrollLock}, {'+', Pause}}, {"pass -", "toggle - (off)"}, Pause},
        {"a release whose press was never seen goes on",
         {{'-', KeyF}, {'-', KeyA}},
         {"pass -", "pass -"}},
        {"one key on two keyboards: the switch opens with the last release",
         {{'+', KeyF, 1}, {'+', KeyF, 2}, {'-', KeyF, 1}, {'-', KeyF, 2}},
         {"chord A", "chord A", "drop A", "drop -"}},
        {"a keyboard forgotten mid-chord: its switches open, its passed keys are named",
         {{'+', KeyF, 1}, {'+', KeyA, 1}, {'+', KeyJ, 2}, {'X', 0, 1}, {'-', KeyF, 1}, {'-', KeyJ, 2}},
         {"chord A", "pass A", "chord AD", "forget 30  D", "pass D", "drop -"}},
    };
    for (const Case& c : cases) {
        // The expectation does not stop the loop, so the name tells which script failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RouteAll(c.events, c.toggle), c.steps);
    }
}

TEST(ChordKeyRouterTest, KnowsWhatItWouldTake) {
    SimulatedKeyboardPort wiring;
    ChordKeyRouter router(wiring, ScrollLock);
    EXPECT_TRUE(router.Takes(KeyF, false));
    EXPECT_TRUE(router.Takes(ScrollLock, false));
    EXPECT_FALSE(router.Takes(KeyF, true));
    EXPECT_FALSE(router.Takes(KeyA, false));
    router.Press(1, ScrollLock, false);
    EXPECT_FALSE(router.Takes(KeyF, false));
    // The toggle key is still taken while chord mode is suspended; otherwise it could not switch
    // the mode back on.
    EXPECT_TRUE(router.Takes(ScrollLock, false));
}

// Space, Backspace and Enter are a Braille keyboard's own keys only while
// the engine reads them; a key keeps the route of its press.
TEST(ChordKeyRouterTest, SpaceBackspaceAndEnterAreTheEnginesOnlyWhileItReadsThem) {
    constexpr unsigned Space = KEY_SPACE, Backspace = KEY_BACKSPACE, Enter = KEY_ENTER, KpEnter = KEY_KPENTER;
    SimulatedKeyboardPort wiring;
    ChordKeyRouter router(wiring, ScrollLock);
    const auto press = [&](int device, unsigned code, bool modifier) {
        const Route route = router.Press(device, code, modifier);
        // The router only names the route; its caller has to hand the key to the wiring. The
        // dereference relies on this route being given only to codes that BrailleKeyAt knows.
        if (route == Route::Braille) wiring.PressBrailleKey(*BrailleKeyAt(code));  // as every source does
        return route;
    };
    const auto taken = [&wiring] {
        std::string keys;
        // Taking empties the queue, so each call shows just the keys pressed since the call
        // before.
        while (const auto key = wiring.TakeBrailleKey())
            keys += *key == BrailleKey::Space ? 'S' : *key == BrailleKey::Backspace ? 'B' : 'E';
        return keys;
    };
    EXPECT_EQ(press(1, Space, false), Route::Pass);
    EXPECT_EQ(router.Release(1, Space), Route::Pass);
    EXPECT_FALSE(router.Takes(Enter, false));

    wiring.SetBrailleKeysWanted(true);
    EXPECT_TRUE(router.Takes(Enter, false));
    EXPECT_EQ(press(1, Space, false), Route::Braille);
    // A held Space counts once: the repeat is dropped and adds nothing to the queue.
    EXPECT_EQ(router.Repeat(1, Space, false), Route::Drop);
    EXPECT_EQ(router.Release(1, Space), Route::Drop);
    EXPECT_EQ(press(1, Backspace, false), Route::Braille);
    EXPECT_EQ(press(1, Enter, false), Route::Braille);
    EXPECT_EQ(press(2, KpEnter, false), Route::Braille);
    EXPECT_EQ(press(1, KeyA, false), Route::Pass);
    // Four presses took the Braille route, and both Enter keys read as E. The repeat and the
    // letter left no trace.
    EXPECT_EQ(taken(), "SBEE");
    EXPECT_EQ(press(2, Space, true), Route::Pass);  // Shift+Space is the application's
    EXPECT_EQ(router.Release(2, Space), Route::Pass);

    EXPECT_EQ(press(1, Space, false), Route::Braille);
    wiring.SetBrailleKeysWanted(false);  // Braille mode left while Space is down
    // The application never saw this press, so it must not get the release, even though a new
    // Space would now pass.
    EXPECT_EQ(router.Release(1, Space), Route::Drop);
    // Wanted again, so that only the suspended chord mode can account for the Pass below.
    wiring.SetBrailleKeysWanted(true);
    router.Press(3, ScrollLock, false);  // chord mode suspended: the keys are the application's
    EXPECT_EQ(press(3, Space, false), Route::Pass);
    // This is the Space pressed before Braille keys were switched off; it stayed in the queue
    // through that change. The one from keyboard 3 passed and was not queued.
    EXPECT_EQ(taken(), "S");
}

TEST(ChordKeyRouterTest, HeldKeysAreCountedPerKeyboard) {
    SimulatedKeyboardPort wiring;
    ChordKeyRouter router(wiring, ScrollLock);
    router.Press(1, KeyF, false);
    // This key passes on to the application, yet it counts as held just like a chord key.
    router.Press(2, KeyA, false);
    EXPECT_TRUE(router.AnyKeyHeld(1));
    EXPECT_TRUE(router.AnyKeyHeld(2));
    router.Release(1, KeyF);
    EXPECT_FALSE(router.AnyKeyHeld(1));
    const auto passed = router.ForgetAll();
    // Only passed keys that are still down are named, each with its keyboard, so a caller can
    // release them. F is absent because it was let go before.
    EXPECT_EQ(passed, (std::vector<std::pair<int, unsigned>>{{2, KeyA}}));
    EXPECT_FALSE(router.AnyKeyHeld(2));
}

}  // namespace
}  // namespace drev
