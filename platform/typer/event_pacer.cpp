#include "event_pacer.h"

#include <algorithm>
#include <thread>

namespace drev {
namespace {

class SteadyClock final : public PacingClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint when) override { std::this_thread::sleep_until(when); }
};

}  // namespace

PacingClock& SteadyPacingClock() {
    static SteadyClock clock;
    return clock;
}

// The events counted are ahead of the steady rate by at most a burst.
void EventPacer::Wait(std::size_t count) {
    const PacingClock::TimePoint now = clock_.Now();
    if (now >= caughtUp_) streamEvents_ = 0;
    const auto interval = limits_.perEvent + limits_.slowdownPerEvent * streamEvents_;
    const PacingClock::TimePoint caughtUp =
        std::max(caughtUp_, now) + std::chrono::duration_cast<PacingClock::TimePoint::duration>(interval * count);
    const PacingClock::TimePoint allowedFrom = caughtUp - limits_.perEvent * limits_.burstEvents;
    if (allowedFrom > now) clock_.SleepUntil(allowedFrom);
    caughtUp_ = caughtUp;
    streamEvents_ += count;
}

}  // namespace drev
