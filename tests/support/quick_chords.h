// Chords as a fast typist presses them: timelines of chord-key presses and
// releases a few milliseconds apart, each with what it must type, and an
// engine that types them, ticked by the program's own poll scheduler on
// simulated time. Each chord-key source plays the table through its own
// event path (tests/evdev, tests/port): a chord is every key held between
// its first press and its last release, wherever the 30 ms ticks fall,
// and a chord held long repeats as it always did.
#pragma once

#include "engine/chord_engine.h"
#include "platform/timing/poll_scheduler.h"
#include "platform/port/simulated/simulated_port.h"
#include "platform/timing/simulated_tick_timer.h"

#include <functional>
#include <string>
#include <vector>

namespace drev::testing {

// "+J" at 1000 ms: the PC key J (chord key D) goes down; "-J" up.
struct ChordKeyChange {
    long long at;
    const char* what;
    bool Down() const { return what[0] == '+'; }
    char PcKey() const { return what[1]; }
    // 1 (A, the PC key F) to 6 (F, the PC key L).
    int ChordKey() const { return static_cast<int>(std::string("FDSJKL").find(PcKey())) + 1; }
};

struct QuickChordCase {
    const char* name;
    std::vector<ChordKeyChange> changes;  // from 1000 ms on, the engine long at rest
    std::vector<std::string> typed;       // the key-strings typed, in order
};

inline std::vector<QuickChordCase> QuickChordCases() {
    // J+K types g, F+D+S a backspace, F+J an up arrow, F+D+J+K page up,
    // F+D+J p, S+J+L z.
    return {
        {"J+K 1 ms apart, held 20 ms", {{1000, "+J"}, {1001, "+K"}, {1020, "-J"}, {1021, "-K"}}, {"g"}},
        {"J+K, K let go first", {{1000, "+J"}, {1001, "+K"}, {1015, "-K"}, {1016, "-J"}}, {"g"}},
        {"J+K pressed and let go in the same millisecond",
         {{1000, "+J"}, {1000, "+K"}, {1005, "-J"}, {1005, "-K"}}, {"g"}},
        {"F+D+S 0 to 2 ms apart, held 15 ms",
         {{1000, "+F"}, {1001, "+D"}, {1002, "+S"}, {1015, "-F"}, {1016, "-D"}, {1017, "-S"}}, {"{BS}"}},
        {"F+D+J+K within 2 ms, held 25 ms",
         {{1000, "+F"}, {1000, "+D"}, {1001, "+J"}, {1002, "+K"}, {1025, "-F"}, {1025, "-D"}, {1026, "-J"},
          {1027, "-K"}},
         {"{PGUP}"}},
        {"rolled: J, K 10 ms later, J up before K", {{1000, "+J"}, {1010, "+K"}, {1020, "-J"}, {1028, "-K"}}, {"g"}},
        {"rolled over a tick: J up before the tick, K up after it",
         {{1000, "+J"}, {1010, "+K"}, {1025, "-J"}, {1045, "-K"}}, {"g"}},
        {"rolled, three keys: F, D, J, each up before the next is",
         {{1000, "+F"}, {1004, "+D"}, {1008, "-F"}, {1009, "+J"}, {1012, "-D"}, {1020, "-J"}}, {"p"}},
        {"S+J+L, the last key down and up within a tick",
         {{1000, "+S"}, {1002, "+J"}, {1036, "+L"}, {1040, "-L"}, {1041, "-S"}, {1042, "-J"}}, {"z"}},
        {"a key tapped while another is held", {{1000, "+F"}, {1040, "+J"}, {1045, "-J"}, {1100, "-F"}}, {"{UP}"}},
        {"two quick chords 8 ms apart",
         {{1000, "+J"}, {1001, "+K"}, {1018, "-J"}, {1019, "-K"}, {1027, "+F"}, {1029, "+J"}, {1040, "-F"},
          {1041, "-J"}},
         {"g", "{UP}"}},
        {"a lone key tapped for 5 ms", {{1000, "+F"}, {1005, "-F"}}, {"a"}},
        {"J+K held 100 ms", {{1000, "+J"}, {1001, "+K"}, {1100, "-J"}, {1102, "-K"}}, {"g"}},
        // Held 1 s: typed first after 16 ticks, then once a tick to the release.
        {"J+K held 1 s repeats as before", {{1000, "+J"}, {1001, "+K"}, {2000, "-J"}, {2001, "-K"}},
         std::vector<std::string>(19, "g")},
        {"a repeating chord ended by one key: the other types nothing more",
         {{1000, "+J"}, {1001, "+K"}, {2000, "-J"}, {2100, "-K"}}, std::vector<std::string>(19, "g")},
    };
}

// A chord engine over a source's wiring, started as the program starts it,
// its ticks run by the poll scheduler as the program's timer would. Keeps
// the key-strings it types.
class ScheduledEngine final : KeyTyper, StatusStrips, Beeper {
public:
    // afterTick: what the program does after each tick (the source's AfterTick).
    explicit ScheduledEngine(SimulatedKeyboardPort& wiring, std::function<void()> afterTick = {})
        : engine_({wiring, *this, *this, *this}), scheduler_(engine_, timer_, &wiring, std::move(afterTick)) {
        engine_.SetEngineStartState();
        engine_.IndicatorLoadSteps();
        engine_.BuildChordTables();
        wiring.SetChangeListener([this] { scheduler_.SwitchesChanged(); });
    }

    // Plays the changes, those of one millisecond given to `play` together
    // (before a tick due then; a source may read them in one go), and 2 s
    // more: what was typed.
    using Play = std::function<void(const std::vector<ChordKeyChange>&)>;
    std::vector<std::string> Run(const std::vector<ChordKeyChange>& changes, const Play& play) {
        scheduler_.Begin();
        std::size_t next = 0;
        for (long long t = 0; t <= changes.back().at + 2000; ++t) {
            timer_.now = t;
            std::vector<ChordKeyChange> now;
            for (; next < changes.size() && changes[next].at == t; ++next) now.push_back(changes[next]);
            if (!now.empty()) play(now);
            if (timer_.due == t) {
                *timer_.due += timer_.period;
                scheduler_.TimerFired();
            }
        }
        scheduler_.End();
        return typed_;
    }

private:
    void TypeKeyString(const Cp1252String& keyString) override { typed_.push_back(keyString); }
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override {}

    ChordEngine engine_;
    SimulatedTickTimer timer_;
    PollScheduler scheduler_;
    std::vector<std::string> typed_;
};

}  // namespace drev::testing
