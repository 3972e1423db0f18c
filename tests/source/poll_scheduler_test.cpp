// Sleeping while idle types exactly what fixed polling types: the same
// timelines of key changes, on simulated time, through both. And the
// typer's idle calls run only while it has something lent.
#include "engine_rig.h"
#include "lent_keys_timer.h"
#include "poll_scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace drev {
namespace {

using testing::Effect;
using testing::EngineRig;

// A TickTimer on simulated time, in milliseconds.
struct SimulatedTimer : TickTimer {
    long long now = 0;
    std::optional<long long> due;
    int period = 0;
    void Start(int periodMs) override {
        period = periodMs;
        due = now + periodMs;
    }
    void Stop() override { due.reset(); }
};

// From this time on, these keys are down ("AD", "-" for none).
struct Change {
    long long at;
    std::string keys;
};

struct Outcome {
    std::vector<Effect> effects;  // each with the millisecond it happened at
    bool asleepAtEnd = false;
};

// Runs a timeline from program start to `end` ms. Changes come before a
// tick due at the same millisecond, as a key event read before a timer.
Outcome RunTimeline(Polling polling, const std::vector<Change>& timeline, long long end) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, polling);
    Outcome outcome;
    rig.port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
    scheduler.Begin();
    std::size_t next = 0;
    for (long long t = 0; t <= end; ++t) {
        timer.now = t;
        rig.recorder.tick = t;
        for (; next < timeline.size() && timeline[next].at == t; ++next)
            for (int key = 1; key <= 6; ++key)
                rig.port.SetSwitch(key, timeline[next].keys.find(static_cast<char>('A' + key - 1)) !=
                                            std::string::npos);
        if (timer.due == t) {
            *timer.due += timer.period;
            scheduler.TimerFired();
        }
    }
    outcome.effects = rig.recorder.effects;
    outcome.asleepAtEnd = scheduler.Asleep();
    return outcome;
}

// A sleeping timer wakes at the first key change, so sleeping and fixed
// polling see the same ticks when each burst of changes from rest begins
// with one key on a multiple of 30 ms, where the fixed timer ticks too;
// inside a burst, changes fall anywhere. (Elsewhere the two differ only in
// the phase of the ticks, as two runs of fixed polling would.)
TEST(PollSchedulerTest, SleepingTypesWhatFixedPollingTypes) {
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
        {"a key down again before the typing tick", {{300, "A"}, {350, "-"}, {355, "D"}, {400, "-"}}},
        {"every key down, then a flurry of changes",
         {{300, "F"}, {301, "ABCDEF"}, {302, "ABC"}, {303, "DEF"}, {333, "-"}, {334, "F"}, {395, "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long end = c.timeline.back().at + 3000;
        const Outcome fixed = RunTimeline(Polling::Fixed, c.timeline, end);
        const Outcome sleeping = RunTimeline(Polling::SleepWhileIdle, c.timeline, end);
        EXPECT_FALSE(fixed.effects.empty());
        EXPECT_EQ(sleeping.effects, fixed.effects);
        EXPECT_TRUE(sleeping.asleepAtEnd);
        EXPECT_FALSE(fixed.asleepAtEnd);
    }
}

// One chord wakes the timer for a tick at once, one every 30 ms while a key
// is down, and the tick that types it; then it sleeps again.
TEST(PollSchedulerTest, SleepsAtRestAndWakesAtOnce) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, Polling::SleepWhileIdle);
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
    rig.port.SetSwitch(1, false);
    rig.port.SetSwitch(4, false);
    timer.now = 1060;
    scheduler.TimerFired();
    EXPECT_EQ(rig.Typed(), std::vector<std::string>{"{UP}"});
    EXPECT_TRUE(scheduler.Asleep()) << "the tick that typed left the engine at rest";

    scheduler.End();
    rig.port.SetSwitch(1, true);  // the main window is closed: no tick
    EXPECT_EQ(rig.engine.HeldChord, 0);
    EXPECT_FALSE(timer.due.has_value());
}

TEST(PollSchedulerTest, FixedPollingNeverSleeps) {
    EngineRig rig;
    SimulatedTimer timer;
    PollScheduler scheduler(rig.engine, timer, Polling::Fixed);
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
