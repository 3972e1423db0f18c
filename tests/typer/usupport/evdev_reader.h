// A reader of an input device as the kernel serves it (evdev): each reader
// has a buffer of 64 events; when a writer fills it, the kernel throws the
// unread events away and leaves SYN_DROPPED and the newest event. The
// reader reads whole frames (up to the last SYN_REPORT) at fixed times, as
// a compositor's main loop does, and hands them on.
#pragma once

#include "tests/typer/usupport/fake_uinput_device.h"

#include <deque>

namespace drev::testing {

class EvdevReader {
public:
    using Forward = std::function<void(const input_event*, std::size_t)>;
    EvdevReader(FakeClock& clock, std::chrono::microseconds readEvery, Forward forward, std::size_t bufferSize = 64)
        : clock_(clock), readEvery_(readEvery), forward_(std::move(forward)), bufferSize_(bufferSize) {}

    // The kernel's side: a written event joins the buffer.
    void Deliver(const input_event* events, std::size_t count);
    // Reads what is left, as the reader eventually does.
    void ReadRest();

    bool Dropped() const { return dropped_; }
    std::size_t MostUnread() const { return mostUnread_; }

private:
    void ReadIfDue();
    void Read();

    FakeClock& clock_;
    std::chrono::microseconds readEvery_;
    Forward forward_;
    std::size_t bufferSize_;
    std::deque<input_event> buffer_;
    std::size_t readable_ = 0;  // events up to the end of the last whole frame
    PacingClock::TimePoint nextRead_{};
    bool dropped_ = false;
    std::size_t mostUnread_ = 0;
};

}  // namespace drev::testing
