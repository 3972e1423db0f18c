#include "platform/timing/poll_scheduler.h"

namespace drev {

bool EngineAtRest(const ChordEngine& engine) {
    return engine.AnyKeyDown == 0 && engine.HeldChord == 0 && engine.HoldTicks == 0 &&
           engine.RepeatChord == 0;
}

PollScheduler::PollScheduler(ChordEngine& engine, TickTimer& timer, const SimulatedKeyboardPort* wiring,
                             std::function<void()> afterTick)
    : engine_(engine), timer_(timer), wiring_(wiring), afterTick_(std::move(afterTick)) {}

void PollScheduler::Begin() {
    running_ = true;
    asleep_ = false;
    timer_.Start(PeriodMs);
}

void PollScheduler::TimerFired() {
    // A firing that still arrives after End or during sleep is dropped.
    if (running_ && !asleep_) Tick();
}

void PollScheduler::SwitchesChanged() {
    if (!running_ || wiring_ == nullptr) return;
    // Before the first tick the engine is at rest as after an idle tick,
    // with the timer still running for that first tick: a change then is
    // scanned at once too, or a key pressed and let go before the first
    // tick would be let go before any scan saw it.
    if (asleep_ || EngineAtRest(engine_)) {
        asleep_ = false;
        timer_.Start(PeriodMs);
        Tick();
    } else if (!wiring_->AnyKeyHeld()) {
        Tick();  // off the grid, which goes on unmoved if the engine is not at rest
    }
}

void PollScheduler::End() {
    running_ = false;
    asleep_ = false;
    timer_.Stop();
}

void PollScheduler::Tick() {
    engine_.PollTick();
    // A key let go before a scan had found it with every key pressed before
    // its release stays closed for one scan pass
    // (SimulatedKeyboardPort::ReleaseSwitch): if no key is held after it,
    // the chord's last release is this scan's end, and typed now too.
    const bool lastKeyOpenedInScan = wiring_ != nullptr && engine_.AnyKeyDown == 1 && !wiring_->AnySwitchClosed();
    if (wiring_ != nullptr && EngineAtRest(engine_)) {
        asleep_ = true;
        timer_.Stop();
    }
    if (afterTick_) afterTick_();
    if (lastKeyOpenedInScan && running_ && !asleep_) Tick();
}

}  // namespace drev
