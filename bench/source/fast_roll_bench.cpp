// Fast rolls: how many of 100 pairs of chords come out right when the next
// chord's first key goes down 5, 10 or 20 ms after the last key of the one
// before goes up. Runs the chord engine and its poll scheduler on simulated
// time, once polled every 30 ms (a keyboard on the parallel port, and
// every chord-key source before chords were typed at the release) and once
// as a chord-key source drives it (typed at the release).
//
//   fast_roll_bench
//
// Each pair is F ("a") then J ("d"), each held 40 to 100 ms, so the
// releases fall anywhere between two ticks.
#include "chord_engine.h"
#include "poll_scheduler.h"
#include "simulated_port.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace drev;

struct Typed : KeyTyper, StatusStrips, Beeper {
    void TypeKeyString(const Cp1252String& keyString) override { strings.push_back(keyString); }
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override {}
    std::vector<std::string> strings;
};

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

constexpr int KeyF = 1;  // chord key A: "a"
constexpr int KeyJ = 4;  // chord key D: "d"

// One pair of chords; whether it typed "a" then "d".
bool RollTypedRight(bool eventSource, int startMs, int firstHoldMs, int gapMs, int secondHoldMs) {
    SimulatedKeyboardPort port;
    Typed typed;
    ChordEngine engine({port, typed, typed, typed});
    engine.SetEngineStartState();
    engine.BuildChordTables();
    SimulatedTimer timer;
    PollScheduler scheduler(engine, timer, eventSource ? &port : nullptr);
    port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
    scheduler.Begin();
    const int firstUp = startMs + firstHoldMs;
    const int secondDown = firstUp + gapMs;
    const int secondUp = secondDown + secondHoldMs;
    for (long long t = 0; t <= secondUp + 200; ++t) {
        timer.now = t;
        if (t == startMs) port.SetSwitch(KeyF, true);
        if (t == firstUp) port.SetSwitch(KeyF, false);
        if (t == secondDown) port.SetSwitch(KeyJ, true);
        if (t == secondUp) port.SetSwitch(KeyJ, false);
        if (timer.due == t) {
            *timer.due += timer.period;
            scheduler.TimerFired();
        }
    }
    return typed.strings == std::vector<std::string>{"a", "d"};
}

}  // namespace

int main() {
    constexpr int Rolls = 100;
    std::printf("fast rolls, F then J: pairs of chords typed right of %d\n", Rolls);
    std::printf("  %-28s %6s %6s %6s\n", "next press after release", "5 ms", "10 ms", "20 ms");
    for (bool eventSource : {false, true}) {
        std::printf("  %-28s", eventSource ? "typed at the release" : "polled every 30 ms");
        for (int gap : {5, 10, 20}) {
            std::mt19937 random(12345);
            std::uniform_int_distribution<int> start(300, 329), hold(40, 100);
            int right = 0;
            for (int i = 0; i < Rolls; ++i) right += RollTypedRight(eventSource, start(random), hold(random), gap, hold(random));
            std::printf(" %6d", right);
        }
        std::printf("\n");
    }
    return 0;
}
