// When the poll ticks run. With a wired keyboard on a port the engine is
// polled every 30 ms for as long as the main window exists: the wiring
// cannot tell when a key changes. A chord-key source closes the simulated
// wiring's switches and so tells every change as it happens; then the
// timer may sleep while the engine is at rest, the next change wakes it
// with a tick at once, then every 30 ms as before (so does the first change
// before the first tick, the engine being at rest then), and the change that
// leaves no key down runs a tick at once too: the chord is typed at the
// release of its last key, not up to 30 ms later.
//
// Neither changes what is typed, printed or beeped but for one thing.
// Sleeping skips only ticks that change nothing: the engine is at rest
// when a tick found no key down and left nothing pending (HeldChord,
// HoldTicks and RepeatChord 0), and every further tick with the switches
// unchanged does exactly the same nothing again. The tick at the release
// is the one fixed polling runs at the next multiple of 30 ms, run
// earlier; it finds every key up, so no hold or repeat count moves, and it
// leaves the engine at rest. What differs: a key pressed within the same
// 30 ms after the release, which fixed polling would have merged into the
// chord just typed, now begins the next chord.
#pragma once

#include "engine/chord_engine.h"
#include "platform/port/simulated/simulated_port.h"
#include "platform/timing/tick_timer.h"

#include <functional>

namespace drev {

// The engine at rest: a further tick with no key down changes nothing.
bool EngineAtRest(const ChordEngine& engine);

class PollScheduler {
public:
    static constexpr int PeriodMs = 30;

    // wiring: the switches a chord-key source closes, each change told with
    // SwitchesChanged; nullptr for a keyboard wired to a port, polled every
    // period. afterTick, if given, runs after every tick.
    PollScheduler(ChordEngine& engine, TickTimer& timer, const SimulatedKeyboardPort* wiring,
                  std::function<void()> afterTick = {});

    void Begin();            // the timer starts with the poll period
    void TimerFired();       // one tick; the timer may go to sleep after it
    void SwitchesChanged();  // a sleeping timer wakes, a release is typed: one tick now
    void End();              // no tick any more, not even on a switch change

    bool Asleep() const { return asleep_; }

private:
    void Tick();

    ChordEngine& engine_;
    TickTimer& timer_;
    const SimulatedKeyboardPort* wiring_;
    std::function<void()> afterTick_;
    bool running_ = false;
    bool asleep_ = false;
};

}  // namespace drev
