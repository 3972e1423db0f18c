// A TickTimer on simulated time, in milliseconds: whoever drives it moves
// `now` and fires the tick when `due` comes. The timelines of the poll
// scheduler's tests and the fast-roll benchmark run on it, so both see the
// scheduler exactly as the program's Qt timer would drive it.
#pragma once

#include "platform/timing/tick_timer.h"

#include <optional>

namespace drev {

struct SimulatedTickTimer : TickTimer {
    long long now = 0;
    std::optional<long long> due;
    int period = 0;
    void Start(int periodMs) override {
        period = periodMs;
        due = now + periodMs;
    }
    void Stop() override { due.reset(); }
};

}  // namespace drev
