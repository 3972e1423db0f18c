// Time for the typers' pacing that moves only when someone sleeps, so that
// paced typing runs in tests at once.
#pragma once

#include "platform/typer/event_pacer.h"

#include <chrono>

namespace drev::testing {

// Time that moves only when someone sleeps.
class FakeClock final : public PacingClock {
public:
    TimePoint Now() override { return now_; }
    void SleepUntil(TimePoint when) override {
        if (when > now_) now_ = when;
    }
    std::chrono::microseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(now_ - TimePoint{});
    }

private:
    TimePoint now_{};
};

}  // namespace drev::testing
