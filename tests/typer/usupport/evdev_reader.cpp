/*
 * Simulates on the fake clock how events pile up between reads: Deliver makes a due read before
 * queueing, and that read forwards only complete frames.
 */
#include "tests/typer/usupport/evdev_reader.h"

#include <algorithm>
#include <vector>

namespace drev::testing {

// However many periods have passed, this reads once: with nextRead_ at 0 and a 100 ms period, a
// call at 250 ms moves it to 300 ms.
void EvdevReader::ReadIfDue() {
    if (clock_.Now() < nextRead_) return;
    Read();
    while (nextRead_ <= clock_.Now()) nextRead_ += readEvery_;
}

void EvdevReader::Read() {
    const std::vector<input_event> frames(buffer_.begin(), buffer_.begin() + static_cast<long>(readable_));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(readable_));
    readable_ = 0;
    if (!frames.empty()) forward_(frames.data(), frames.size());
}

void EvdevReader::Deliver(const input_event* events, std::size_t count) {
    ReadIfDue();  // a read due now comes first
    for (std::size_t i = 0; i < count; ++i) {
        buffer_.push_back(events[i]);
        if (buffer_.size() == bufferSize_) {
            // The buffer is full: the kernel keeps SYN_DROPPED and the newest event.
            input_event lost{};
            lost.type = EV_SYN;
            lost.code = SYN_DROPPED;
            buffer_ = {lost, events[i]};
            // The counted frames are gone; if the newest event is a SYN_REPORT, the check below
            // makes both remaining events readable.
            readable_ = 0;
            dropped_ = true;
        }
        if (events[i].type == EV_SYN && events[i].code == SYN_REPORT) readable_ = buffer_.size();
        // Taken after an overflow has shrunk the buffer, so a size of 64 gives at most 63.
        mostUnread_ = std::max(mostUnread_, buffer_.size());
    }
}

void EvdevReader::ReadRest() {
    // Also hands on a last frame still lacking its SYN_REPORT.
    readable_ = buffer_.size();
    Read();
}

}  // namespace drev::testing
