/*
 * Paces writes by keeping one moment, caughtUp_, at which the events counted so far would be done
 * at the steady rate. A call pushes it on by its own events and sleeps only if it then lies more
 * than the burst allowance ahead of now. Both public waits share Advance, but only Wait adds to
 * the stream's slowdown and is lengthened by it.
 */
#include "platform/typer/event_pacer.h"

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

void EventPacer::Wait(std::size_t count) { Advance(count, true); }

void EventPacer::WaitAsFor(std::size_t count) { Advance(count, false); }

// The events counted are ahead of the steady rate by at most a burst.
void EventPacer::Advance(std::size_t count, bool events) {
    const PacingClock::TimePoint now = clock_.Now();
    if (now >= caughtUp_) streamEvents_ = 0;
    const std::chrono::nanoseconds slowdown =
        events ? std::chrono::nanoseconds(limits_.slowdownPerEvent * static_cast<long>(streamEvents_)) : std::chrono::nanoseconds(0);
    auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(limits_.perEvent + slowdown);
    if (limits_.maxPerEvent.count() > 0) interval = std::min(interval, std::chrono::nanoseconds(limits_.maxPerEvent));
    const PacingClock::TimePoint caughtUp =
        std::max(caughtUp_, now) + std::chrono::duration_cast<PacingClock::TimePoint::duration>(interval * count);
    // With 500 µs per event and a burst of 32, 40 events after a pause put caughtUp 20 ms ahead;
    // less 16 ms, the sleep lasts 4 ms.
    const PacingClock::TimePoint allowedFrom = caughtUp - limits_.perEvent * limits_.burstEvents;
    if (allowedFrom > now) clock_.SleepUntil(allowedFrom);
    caughtUp_ = caughtUp;
    if (events) streamEvents_ += count;
}

}  // namespace drev
