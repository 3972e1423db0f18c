/*
 * Turns timer firings and switch changes into engine ticks; both go through Tick, which alone puts
 * the timer to sleep.
 */
#include "poll_scheduler.h"

namespace drev {

bool EngineAtRest(const ChordEngine& engine) {
    return engine.AnyKeyDown == 0 && engine.HeldChord == 0 && engine.HoldTicks == 0 &&
           engine.RepeatChord == 0;
}

PollScheduler::PollScheduler(ChordEngine& engine, TickTimer& timer, Polling polling,
                             std::function<void()> afterTick)
    : engine_(engine), timer_(timer), polling_(polling), afterTick_(std::move(afterTick)) {}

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
    if (!running_ || !asleep_) return;
    // Cleared before Tick, which may put the timer straight back to sleep.
    asleep_ = false;
    timer_.Start(PeriodMs);
    Tick();
}

void PollScheduler::End() {
    running_ = false;
    asleep_ = false;
    timer_.Stop();
}

void PollScheduler::Tick() {
    engine_.PollTick();
    if (polling_ == Polling::SleepWhileIdle && EngineAtRest(engine_)) {
        asleep_ = true;
        timer_.Stop();
    }
    // Runs last, so Asleep() is already settled for this tick.
    if (afterTick_) afterTick_();
}

}  // namespace drev
