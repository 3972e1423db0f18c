// When the poll ticks run. With a wired keyboard on a port the engine is
// polled every 30 ms for as long as the main window exists: the wiring
// cannot tell when a key changes. A chord-key source closes the simulated
// wiring's switches and so tells every change as it happens; then the
// timer may sleep while the engine is at rest, and the next change wakes it
// with a tick at once, then every 30 ms as before.
//
// Sleeping skips only ticks that change nothing: the engine is at rest
// when a tick found no key down and left nothing pending (HeldChord,
// HoldTicks and RepeatChord 0). Every further tick with the switches
// unchanged does exactly the same nothing again, so what is typed, printed
// and beeped is what fixed polling gives for the same ticks.
#pragma once

#include "chord_engine.h"
#include "tick_timer.h"

#include <functional>

namespace drev {

enum class Polling {
    Fixed,           // every period, always (a wired keyboard)
    SleepWhileIdle,  // switch changes wake the timer (a chord-key source)
};

// The engine at rest: a further tick with no key down changes nothing.
bool EngineAtRest(const ChordEngine& engine);

class PollScheduler {
public:
    static constexpr int PeriodMs = 30;

    // afterTick, if given, runs after every tick.
    PollScheduler(ChordEngine& engine, TickTimer& timer, Polling polling,
                  std::function<void()> afterTick = {});

    void Begin();            // the timer starts with the poll period
    void TimerFired();       // one tick; the timer may go to sleep after it
    void SwitchesChanged();  // a sleeping timer wakes: one tick now, then every period
    void End();              // no tick any more, not even on a switch change

    bool Asleep() const { return asleep_; }

private:
    void Tick();

    ChordEngine& engine_;
    TickTimer& timer_;
    Polling polling_;
    std::function<void()> afterTick_;
    bool running_ = false;
    bool asleep_ = false;
};

}  // namespace drev
