// An event source's ticks type exactly what fixed polling types, only
// sooner: the same timelines of key changes, on simulated time, through
// both; where a press follows a release within the same 30 ms, the two
// chords stay apart. And the typer's idle calls run only while it has
// something lent.
#include "platform/source/chord_key_router.h"
#include "tests/engine/engine_rig.h"
#include "platform/timing/lent_keys_timer.h"
#include "platform/timing/poll_scheduler.h"
#include "platform/timing/simulated_tick_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace drev {
namespace {

using testing::Effect;
using testing::EngineRig;

using SimulatedTimer = SimulatedTickTimer;

// From this time on, these keys are down ("AD", "-" for none).
struct Change {
    long long at;
    std::string keys;
};

struct Outcome {
    std::vector<Effect> effects;  // each with the millisecond it happened at
    bool asleepAtEnd = false;
    std::vector<std::string> Typed() const {
        std::vector<std::string> typed;
        for (const Effect& e : effects)
            if (e.what.starts_with("type:")) typed.push_back(e.what.substr(5));
        return typed;
    }
};

// A wired keyboard on a port, or a chord-key source closing the wiring:
// opening its switches at once, or as the sources do, through the
// wiring's release rule (SimulatedKeyboardPort::ReleaseSwitch).
enum class Polling { Fixed, EventSource, EventSourceReleasing };

// Runs a timeline from program start to `end` ms. Changes come before a
// tick due at the same millisecond, as a key event read before a timer.
Outcome RunTimeline(Polling polling, const std::vector<Change>& timeline, long long end) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, polling == Polling::Fixed ? nullptr : &rig.port);
    Outcome outcome;
    rig.port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
    scheduler.Begin();
    std::size_t next = 0;
    for (long long t = 0; t <= end; ++t) {
        timer.now = t;
        rig.recorder.tick = t;
        // The keys of a change go down before the others go up, so a
        // change never passes through a moment with no key down.
        for (; next < timeline.size() && timeline[next].at == t; ++next)
            for (bool closing : {true, false})
                for (int key = 1; key <= 6; ++key)
                    if ((timeline[next].keys.find(static_cast<char>('A' + key - 1)) != std::string::npos) == closing &&
                        rig.port.KeyHeld(key) != closing) {
                        if (closing || polling != Polling::EventSourceReleasing)
                            rig.port.SetSwitch(key, closing);
                        else
                            rig.port.ReleaseSwitch(key);
                    }
        if (timer.due == t) {
            *timer.due += timer.period;
            scheduler.TimerFired();
        }
    }
    outcome.effects = rig.recorder.effects;
    outcome.asleepAtEnd = scheduler.Asleep();
    return outcome;
}

// A sleeping timer wakes at the first key change, so an event source and
// fixed polling see the same ticks when each burst of changes from rest
// begins with one key on a multiple of 30 ms, where the fixed timer ticks
// too; inside a burst, changes fall anywhere. (Elsewhere the two differ only
// in the phase of the ticks, as two runs of fixed polling would.) Every
// effect is the same, at the same millisecond, but for those of a release
// that left no key down: they come at the release itself instead of the
// next multiple of 30 ms. So it is with the sources' release rule: each of
// these chords was scanned whole, so holds and repeats are as before.
TEST(PollSchedulerTest, EventSourceTypesWhatFixedPollingTypesAtTheRelease) {
    struct Case {
        const char* name;
        std::vector<Change> timeline;
    };
    const Case cases[] = {
        {"F pressed and let go", {{300, "A"}, {390, "-"}}},
        {"a tap shorter than a tick", {{300, "A"}, {310, "-"}}},
        {"J and K rolled, let go one after the other", {{600, "D"}, {615, "DE"}, {700, "E"}, {745, "-"}}},
        {"F, J+K, K: age", {{300, "A"}, {370, "-"}, {900, "D"}, {903, "DE"}, {980, "-"}, {1500, "E"}, {1560, "-"}}},
        {"largest single tick: AB then AC", {{300, "A"}, {301, "AB"}, {365, "A"}, {400, "AC"}, {460, "-"}}},
        {"held into auto-repeat, then the first idle tick prints the status",
         {{300, "A"}, {1600, "-"}}},
        {"auto-repeat ended by letting one key go", {{300, "B"}, {302, "BE"}, {900, "E"}, {1100, "-"}}},
        {"Shift latched, a long sleep, then a letter", {{300, "B"}, {301, "BE"}, {360, "-"}, {3000, "A"}, {3050, "-"}}},
        {"Braille mode on and off: the beeps",
         {{300, "A"}, {301, "ABCDEF"}, {360, "-"}, {600, "A"}, {601, "ABCDEF"}, {660, "-"}}},
        {"the next chord in the tick right after the one that typed", {{300, "A"}, {350, "-"}, {390, "D"}, {440, "-"}}},
        {"released on a tick's own millisecond", {{300, "A"}, {360, "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long end = c.timeline.back().at + 3000;
        const Outcome fixed = RunTimeline(Polling::Fixed, c.timeline, end);
        EXPECT_FALSE(fixed.effects.empty());
        EXPECT_FALSE(fixed.asleepAtEnd);
        for (const Polling polling : {Polling::EventSource, Polling::EventSourceReleasing}) {
            SCOPED_TRACE(polling == Polling::EventSource ? "opened at once" : "released as the sources release");
            const Outcome events = RunTimeline(polling, c.timeline, end);
            ASSERT_EQ(events.effects.size(), fixed.effects.size());
            for (std::size_t i = 0; i < fixed.effects.size(); ++i) {
                const Effect& now = events.effects[i];
                const Effect& polled = fixed.effects[i];
                EXPECT_EQ(now.what, polled.what);
                const bool atARelease =
                    std::any_of(c.timeline.begin(), c.timeline.end(), [&](const Change& change) {
                        return change.keys == "-" && change.at == now.tick &&
                               polled.tick - now.tick < PollScheduler::PeriodMs;
                    });
                EXPECT_TRUE(now.tick == polled.tick || atARelease)
                    << now.what << " at " << now.tick << " ms, polled at " << polled.tick << " ms";
            }
            EXPECT_TRUE(events.asleepAtEnd);
        }
    }
}

// The chord is typed at the release of its last key, not at the next tick.
TEST(PollSchedulerTest, EventSourceTypesAtTheLastRelease) {
    const Outcome events = RunTimeline(Polling::EventSource, {{300, "A"}, {345, "AD"}, {371, "D"}, {377, "-"}}, 900);
    ASSERT_EQ(events.Typed().size(), 1u);
    const auto typed = std::find_if(events.effects.begin(), events.effects.end(),
                                    [](const Effect& e) { return e.what.starts_with("type:"); });
    EXPECT_EQ(typed->tick, 377);
    EXPECT_EQ(RunTimeline(Polling::Fixed, {{300, "A"}, {345, "AD"}, {371, "D"}, {377, "-"}}, 900).Typed(),
              events.Typed());
}

// Where the next chord's first key goes down before the tick that fixed
// polling types at, fixed polling merges it into the chord just released
// (the engine keeps the larger chord code); with the chord typed at the
// release, the two stay apart. What each timeline types now, and polled.
TEST(PollSchedulerTest, EventSourceKeepsApartAChordPressedRightAfterARelease) {
    struct Case {
        const char* name;
        std::vector<Change> timeline;
        std::vector<std::string> typed;   // with an event source
        std::vector<std::string> polled;  // with fixed polling
    };
    const Case cases[] = {
        {"F, then J 5 ms after its release", {{300, "A"}, {350, "-"}, {355, "D"}, {400, "-"}}, {"a", "d"}, {"d"}},
        {"J, then F 10 ms after its release", {{300, "D"}, {340, "-"}, {350, "A"}, {400, "-"}}, {"d", "a"}, {"d"}},
        {"F+J, then K 20 ms after: polled, F+J is lost", {{300, "A"}, {301, "AD"}, {335, "-"}, {355, "E"}, {420, "-"}},
         {"{UP}", "e"}, {"e"}},
        {"every key down, then a flurry of changes",
         {{300, "F"}, {301, "ABCDEF"}, {302, "ABC"}, {303, "DEF"}, {333, "-"}, {334, "F"}, {395, "-"}},
         {" ", "f"}, {" "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long end = c.timeline.back().at + 3000;
        EXPECT_EQ(RunTimeline(Polling::EventSource, c.timeline, end).Typed(), c.typed);
        EXPECT_EQ(RunTimeline(Polling::Fixed, c.timeline, end).Typed(), c.polled);
    }
}

// A key let go before any scan found it (a press and release read together)
// stays closed for one scan pass, and so does every key let go before that
// scan: the chord is everything held between its first press and its last
// release. It is typed at the last release, the scan that finds it run
// then, not a tick later. Holds and repeats keep the grid: with fixed
// polling the tick that finds it is the grid's own.
TEST(PollSchedulerTest, EventSourceTypesAKeyReleasedBeforeItsScanAtTheScan) {
    for (Polling polling : {Polling::Fixed, Polling::EventSource}) {
        EngineRig rig;
        SimulatedTimer timer;
        PollScheduler scheduler(rig.engine, timer, polling == Polling::EventSource ? &rig.port : nullptr);
        rig.port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
        scheduler.Begin();
        const auto at = [&](long long t) {
            rig.recorder.tick = timer.now = t;
            if (timer.due == t) {
                *timer.due += timer.period;
                scheduler.TimerFired();
            }
        };
        for (long long t = 0; t < 300; ++t) at(t);
        rig.recorder.tick = timer.now = 300;
        rig.port.SetSwitch(1, true);  // F, scanned at 300 ms by both
        for (long long t = 300; t <= 310; ++t) at(t);
        rig.recorder.tick = timer.now = 311;
        rig.port.SetSwitch(4, true);  // J, pressed and let go between two ticks
        rig.port.ReleaseSwitch(4);
        EXPECT_TRUE(rig.port.AnyKeyHeld()) << "F still held";
        rig.port.ReleaseSwitch(1);  // F let go: F and J stay closed until they are scanned together
        for (long long t = 311; t <= 400; ++t) at(t);
        const bool events = polling == Polling::EventSource;
        EXPECT_EQ(rig.Typed(), std::vector<std::string>{"{UP}"}) << "F+J, not J's chord alone";
        EXPECT_EQ(rig.recorder.effects.front().tick, events ? 311 : 360);
        EXPECT_EQ(scheduler.Asleep(), events);
        EXPECT_FALSE(rig.port.AnySwitchClosed());
    }
}

// One chord wakes the timer for a tick at once, one every 30 ms while a key
// is down, and the tick that types it; then it sleeps again.
TEST(PollSchedulerTest, SleepsAtRestAndWakesAtOnce) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, &rig.port);
    rig.port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
    scheduler.Begin();
    ASSERT_EQ(timer.due, 30);
    timer.now = 30;
    scheduler.TimerFired();  // the first tick finds the engine at rest
    EXPECT_TRUE(scheduler.Asleep());
    EXPECT_FALSE(timer.due.has_value());

    timer.now = 1000;
    rig.port.SetSwitch(1, true);  // wakes with a tick at once
    EXPECT_FALSE(scheduler.Asleep());
    EXPECT_EQ(rig.engine.HeldChord, 1);
    EXPECT_EQ(timer.due, 1030);
    rig.port.SetSwitch(4, true);  // no extra tick while awake
    EXPECT_EQ(rig.engine.HeldChord, 1);

    timer.now = 1030;
    scheduler.TimerFired();
    EXPECT_EQ(rig.engine.HeldChord, 9);
    timer.now = 1045;
    rig.port.SetSwitch(1, false);  // J still down: no tick
    EXPECT_TRUE(rig.Typed().empty());
    rig.port.SetSwitch(4, false);  // the last key up: typed at once
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"{UP}"});
    EXPECT_TRUE(scheduler.Asleep()) << "the tick that typed left the engine at rest";
    EXPECT_FALSE(timer.due.has_value());

    scheduler.End();
    rig.port.SetSwitch(1, true);  // the main window is closed: no tick
    EXPECT_EQ(rig.engine.HeldChord, 0);
    EXPECT_FALSE(timer.due.has_value());
}

// The keys are taken before the main window opens, and the first tick comes
// only once start-up is back in the event loop: keys read before it, as a
// source reads them (through the shared rules), type what the same keys
// type a second later, once; a key held through it is typed at its release
// as any other. Before the first tick the engine is
// at rest as after any idle tick, so the first change is scanned at once.
TEST(PollSchedulerTest, KeysReadBeforeTheFirstTickTypeAsLater) {
    // A PC key pressed (`down`) or let go (`up`) at a millisecond.
    struct KeyEvent {
        long long at;
        unsigned code;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<KeyEvent> events;
        std::vector<std::string> typed;
    };
    const Case cases[] = {
        {"F tapped", {{5, KEY_F, true}, {8, KEY_F, false}}, {"a"}},
        {"F pressed and let go in one read", {{5, KEY_F, true}, {5, KEY_F, false}}, {"a"}},
        {"F let go on the first tick's millisecond", {{5, KEY_F, true}, {30, KEY_F, false}}, {"a"}},
        {"F held through the first tick", {{5, KEY_F, true}, {200, KEY_F, false}}, {"a"}},
        {"F and J, let go after a tick", {{5, KEY_F, true}, {6, KEY_J, true}, {50, KEY_F, false}, {52, KEY_J, false}},
         {"{UP}"}},
        {"F and J rolled within a tick", {{5, KEY_F, true}, {6, KEY_J, true}, {8, KEY_F, false}, {9, KEY_J, false}},
         {"{UP}"}},
        {"F tapped, then J tapped", {{2, KEY_F, true}, {3, KEY_F, false}, {10, KEY_J, true}, {12, KEY_J, false}},
         {"a", "d"}},
    };
    const auto run = [](const std::vector<KeyEvent>& events, long long delay, bool& asleep) {
        EngineRig rig;
        SimulatedTimer timer;
        PollScheduler scheduler(rig.engine, timer, &rig.port);
        rig.port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
        ChordKeyRouter router(rig.port, KEY_SCROLLLOCK);
        scheduler.Begin();
        std::size_t next = 0;
        for (long long t = 0; t <= delay + 1000; ++t) {
            rig.recorder.tick = timer.now = t;
            for (; next < events.size() && events[next].at + delay == t; ++next) {
                if (events[next].down)
                    router.Press(0, events[next].code, false);
                else
                    router.Release(0, events[next].code);
            }
            if (timer.due == t) {
                *timer.due += timer.period;
                scheduler.TimerFired();
            }
        }
        asleep = scheduler.Asleep();
        return rig.Typed();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asleep = false;
        const std::vector<std::string> typed = run(c.events, 0, asleep);
        EXPECT_TRUE(asleep);
        EXPECT_EQ(typed, run(c.events, 1000, asleep));
        EXPECT_EQ(typed, c.typed);
    }
}

TEST(PollSchedulerTest, FixedPollingNeverSleeps) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, nullptr);
    scheduler.Begin();
    for (int i = 0; i < 10; ++i) scheduler.TimerFired();
    EXPECT_FALSE(scheduler.Asleep());
    EXPECT_TRUE(timer.due.has_value());
}

// A typer that lends keycodes while it types and gives them back on the
// third idle call.
struct LendingTyper : KeyActionSink {
    void Perform(const KeyActions& actions) override {
        lent = lent || lends;
        performed += actions.size();
        idleCalls = 0;
    }
    void WhileIdle() override {
        if (++idleCalls == 3) lent = false;
    }
    bool Lending() const override { return lent; }
    bool lends = true;
    bool lent = false;
    int idleCalls = 0;
    std::size_t performed = 0;
};

TEST(LentKeysTimerTest, RunsOnlyWhileSomethingIsLent) {
    LendingTyper typer;
    SimulatedTimer timer;
    LentKeysTimer watch(typer, timer);
    const KeyActions oneKey{{KeyAction::Kind::TypeChar, Modifier::Shift, NamedKey::BS, 'a'}};

    typer.lends = false;
    watch.Perform(oneKey);
    EXPECT_FALSE(timer.due.has_value()) << "nothing lent: no timer";

    typer.lends = true;
    watch.Perform(oneKey);
    EXPECT_EQ(timer.due, LentKeysTimer::PeriodMs);
    watch.Perform(oneKey);  // already running: not restarted
    timer.now = 500;
    watch.Perform(oneKey);
    EXPECT_EQ(timer.due, LentKeysTimer::PeriodMs);
    EXPECT_EQ(typer.performed, 4u);

    watch.TimerFired();
    watch.TimerFired();
    EXPECT_TRUE(timer.due.has_value());
    watch.TimerFired();  // given back now
    EXPECT_FALSE(timer.due.has_value());
    EXPECT_EQ(typer.idleCalls, 3);

    watch.Perform(oneKey);  // lends again: the timer wakes
    EXPECT_TRUE(timer.due.has_value());
}

}  // namespace
}  // namespace drev
