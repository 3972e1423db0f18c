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
//
// Then quick chords: J+K ("g"), K 1 ms after J, both let go 5 to 25 ms
// after J went down (K 1 ms after J again), anywhere between two ticks:
// polled every 30 ms, from a source whose releases open the switches at
// once (every source before), and through the wiring's release rule, which
// keeps a key let go closed until a scan has found it with every key
// pressed before.
#include "engine/chord_engine.h"
#include "platform/timing/poll_scheduler.h"
#include "platform/timing/simulated_tick_timer.h"
#include "platform/port/simulated/simulated_port.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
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

using SimulatedTimer = SimulatedTickTimer;

constexpr int KeyF = 1;  // chord key A: "a"
constexpr int KeyJ = 4;  // chord key D: "d"
constexpr int KeyK = 5;  // chord key E; J+K: "g"

// How the switches are driven: polled every 30 ms, or by a chord-key
// source whose releases open them at once or through the release rule.
enum class Driven { Polled, OpenedAtOnce, ReleaseRule };

// A key going down or up at a millisecond.
struct Change {
    int at;
    int key;
    bool down;
};

// What the changes typed.
std::vector<std::string> Typing(Driven driven, const std::vector<Change>& changes) {
    SimulatedKeyboardPort port;
    Typed typed;
    ChordEngine engine({port, typed, typed, typed});
    engine.SetEngineStartState();
    engine.BuildChordTables();
    SimulatedTimer timer;
    PollScheduler scheduler(engine, timer, driven == Driven::Polled ? nullptr : &port);
    port.SetChangeListener([&] { scheduler.SwitchesChanged(); });
    scheduler.Begin();
    for (long long t = 0; t <= changes.back().at + 200; ++t) {
        timer.now = t;
        for (const Change& change : changes) {
            if (change.at != t) continue;
            if (change.down || driven != Driven::ReleaseRule)
                port.SetSwitch(change.key, change.down);
            else
                port.ReleaseSwitch(change.key);
        }
        if (timer.due == t) {
            *timer.due += timer.period;
            scheduler.TimerFired();
        }
    }
    return typed.strings;
}

// One pair of chords; whether it typed "a" then "d".
bool RollTypedRight(bool eventSource, int startMs, int firstHoldMs, int gapMs, int secondHoldMs) {
    const int firstUp = startMs + firstHoldMs;
    const int secondDown = firstUp + gapMs;
    return Typing(eventSource ? Driven::OpenedAtOnce : Driven::Polled,
                  {{startMs, KeyF, true}, {firstUp, KeyF, false}, {secondDown, KeyJ, true},
                   {secondDown + secondHoldMs, KeyJ, false}}) == std::vector<std::string>{"a", "d"};
}

// One quick J+K; whether it typed "g".
bool QuickChordTypedRight(Driven driven, int startMs, int holdMs) {
    return Typing(driven, {{startMs, KeyJ, true}, {startMs + 1, KeyK, true}, {startMs + holdMs, KeyJ, false},
                           {startMs + holdMs + 1, KeyK, false}}) == std::vector<std::string>{"g"};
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

    constexpr int Chords = 100;
    std::printf("quick chords, J+K 1 ms apart: chords typed right of %d\n", Chords);
    std::printf("  %-28s %6s %6s %6s %6s %6s\n", "let go after", "5 ms", "10 ms", "15 ms", "20 ms", "25 ms");
    const std::pair<Driven, const char*> rows[] = {{Driven::Polled, "polled every 30 ms"},
                                                   {Driven::OpenedAtOnce, "source, opened at once"},
                                                   {Driven::ReleaseRule, "source, release rule"}};
    for (const auto& [driven, name] : rows) {
        std::printf("  %-28s", name);
        for (int hold : {5, 10, 15, 20, 25}) {
            std::mt19937 random(12345);
            std::uniform_int_distribution<int> start(300, 329);
            int right = 0;
            for (int i = 0; i < Chords; ++i) right += QuickChordTypedRight(driven, start(random), hold);
            std::printf(" %6d", right);
        }
        std::printf("\n");
    }
    return 0;
}
