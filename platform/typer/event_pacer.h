// Spreads a burst of input events out in time so that a reader's buffer
// never overflows.
//
// The kernel keeps the events of an input device for each reader in a
// buffer of 64 (for a keyboard); when a writer gets more than that ahead
// of the reader, the kernel drops them all and the reader sees
// SYN_DROPPED. A compositor reads its devices from its main loop, which
// can be busy for a frame or so. The pacer lets `burstEvents` events go at
// once and then one every `perEvent`: a reader that reads at least every
// (63 - burstEvents) * perEvent never finds its buffer full. With the
// defaults that is 15 ms, and a key-string of up to 16 key events (most
// chords) goes out without any wait.
#pragma once

#include <chrono>
#include <cstddef>

namespace drev {

// Time for the pacer and the device's settling, so tests run without
// sleeping.
class PacingClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PacingClock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint when) = 0;
};

// The steady clock and real sleeps.
PacingClock& SteadyPacingClock();

class EventPacer {
public:
    struct Limits {
        std::size_t burstEvents = 32;
        std::chrono::microseconds perEvent{500};
        // Each event of an unbroken stream (one that never let the pacer
        // catch up) makes the interval after it this much longer: a reader
        // whose work for each key grows with the text it holds (a text
        // entry laying out its whole line) keeps up with a long text too.
        std::chrono::nanoseconds slowdownPerEvent{0};
        // The interval grows no further than this (zero: without end), so
        // that the time for a text stays in proportion to its length.
        std::chrono::microseconds maxPerEvent{0};
    };

    EventPacer(Limits limits, PacingClock& clock) : limits_(limits), clock_(clock) {}

    // Returns once `count` more events may be written, and counts them.
    void Wait(std::size_t count);
    // Goes on at other limits, from where the events so far left it.
    void SetLimits(const Limits& limits) { limits_ = limits; }
    // The reader's work for each event starts small again (a text line
    // ended): the slowdown of the stream so far is dropped.
    void RestartSlowdown() { streamEvents_ = 0; }

    // The same for work the reader does beside the events (compiling a new
    // keymap), as long as `count` events at the steady rate: it does not
    // grow with the stream, nor make the events after it slower.
    void WaitAsFor(std::size_t count);

private:
    void Advance(std::size_t count, bool events);

    Limits limits_;
    PacingClock& clock_;
    // When everything counted so far would have gone out at the steady rate.
    PacingClock::TimePoint caughtUp_{};
    std::size_t streamEvents_ = 0;  // counted since the pacer last caught up
};

}  // namespace drev
