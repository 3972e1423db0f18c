/*
 * Opens one input event device, takes it for this program and turns its raw events into whole
 * frames. Open hands back a described but untaken device, and Take must succeed before ReadFrames
 * passes anything on. ReadFrames gathers events in pending_ until a SYN_REPORT, then Deliver
 * updates down_ and calls the caller's function. After a SYN_DROPPED, Resynchronise builds a frame
 * from the difference between down_ and the kernel's key state instead. The object owns its
 * descriptor and closes it when destroyed.
 */
#include "evdev_device.h"

#include <array>
#include <cerrno>

namespace drev {

namespace {
constexpr int ReadBatch = 64;  // a keyboard's whole kernel buffer
}

input_event SynReport() {
    input_event event{};
    event.type = EV_SYN;
    event.code = SYN_REPORT;
    return event;
}

std::unique_ptr<EvdevDevice> EvdevDevice::Open(const std::string& path, EvdevUse use,
                                               EvdevSyscalls& syscalls, std::string& error) {
    const int fd = syscalls.Open(path);
    if (fd < 0) {
        error = EvdevError(EvdevStep::Open, use, path, -fd);
        return nullptr;
    }
    int describeError = 0;
    EvdevDescription description = syscalls.Describe(fd, describeError);
    if (!description) {
        // No EvdevDevice owns the descriptor yet, so it has to be closed by hand here.
        syscalls.Close(fd);
        error = EvdevError(EvdevStep::Describe, use, path, describeError);
        return nullptr;
    }
    return std::unique_ptr<EvdevDevice>(new EvdevDevice(path, fd, std::move(description), use, syscalls));
}

EvdevDevice::EvdevDevice(std::string path, int fd, EvdevDescription description, EvdevUse use,
                         EvdevSyscalls& syscalls)
    : path_(std::move(path)), fd_(fd), description_(std::move(description)), use_(use),
      syscalls_(syscalls) {}

EvdevDevice::~EvdevDevice() {
    LetGo();
    syscalls_.Close(fd_);
}

// A failed query also counts as a key down, so that the device is not taken blindly; Take tells
// the two cases apart by whether error was filled, which is why it clears error first.
bool EvdevDevice::AnyKeyDown(std::string& error) {
    KeyBits down;
    if (const int result = syscalls_.KeysDown(fd_, down); result < 0) {
        error = EvdevError(EvdevStep::Read, use_, path_, -result);
        return true;
    }
    return down.any();
}

EvdevDevice::TakeResult EvdevDevice::Take(std::string& error) {
    if (taken_) return TakeResult::Taken;
    error.clear();
    if (AnyKeyDown(error)) return error.empty() ? TakeResult::KeysDown : TakeResult::Failed;
    // What waits now has reached the desktop already.
    std::array<input_event, ReadBatch> discard;
    // Reading stops at 0 (nothing waiting) or at an error; a device that has gone then fails at
    // the grab below.
    while (syscalls_.Read(fd_, discard.data(), ReadBatch) > 0) {
    }
    if (const int result = syscalls_.Grab(fd_, true); result < 0) {
        error = EvdevError(EvdevStep::Grab, use_, path_, -result);
        return TakeResult::Failed;
    }
    // A key pressed just before the grab: give the device back at once, so
    // that its release reaches the desktop too.
    if (AnyKeyDown(error)) {
        syscalls_.Grab(fd_, false);
        return error.empty() ? TakeResult::KeysDown : TakeResult::Failed;
    }
    taken_ = true;
    pending_.clear();
    dropping_ = false;
    // The second check found every key up, so an empty set matches the device.
    down_.reset();
    return TakeResult::Taken;
}

void EvdevDevice::LetGo() {
    if (!taken_) return;
    taken_ = false;
    syscalls_.Grab(fd_, false);  // fails only when the device is gone, and then it is free anyway
}

int EvdevDevice::ReadFrames(const std::function<void(EventFrame)>& frame) {
    std::array<input_event, ReadBatch> events;
    for (;;) {
        const int count = syscalls_.Read(fd_, events.data(), ReadBatch);
        if (count < 0) return -count;
        if (count == 0) return 0;
        // Still loops until the read returns 0, so the descriptor does not stay readable with
        // unwanted events.
        if (!taken_) continue;
        for (int i = 0; i < count; ++i) {
            const input_event& event = events[static_cast<std::size_t>(i)];
            if (event.type == EV_SYN && event.code == SYN_DROPPED) {
                // The half-read frame has lost events, so it is discarded along with everything up
                // to the next SYN_REPORT.
                pending_.clear();
                dropping_ = true;
                continue;
            }
            const bool report = event.type == EV_SYN && event.code == SYN_REPORT;
            if (dropping_) {
                if (report) {
                    dropping_ = false;
                    Resynchronise(frame);
                }
                continue;
            }
            pending_.push_back(event);
            if (report) Deliver(frame);
        }
    }
}

void EvdevDevice::Deliver(const std::function<void(EventFrame)>& frame) {
    // Value 2 is a key repeat and changes no state. down_ is updated before the call, so
    // KeysDown() already includes this frame when the function runs.
    for (const input_event& event : pending_)
        if (event.type == EV_KEY && event.code < KEY_CNT && event.value != 2)
            down_.set(event.code, event.value != 0);
    frame(pending_);
    pending_.clear();
}

void EvdevDevice::Resynchronise(const std::function<void(EventFrame)>& frame) {
    KeyBits now;
    if (syscalls_.KeysDown(fd_, now) < 0) now.reset();  // a failed query lets every key go up
    // Releases first, then presses, as a keyboard would have sent them.
    for (const bool pressed : {false, true})
        for (std::size_t code = 0; code < KEY_CNT; ++code) {
            // With F down in down_ but only J down in the kernel, the first pass adds F with value
            // 0 and the second J with value 1; keys that agree are skipped.
            if (now[code] != pressed || down_[code] == pressed) continue;
            input_event change{};
            change.type = EV_KEY;
            change.code = static_cast<__u16>(code);
            change.value = pressed ? 1 : 0;
            pending_.push_back(change);
        }
    if (pending_.empty()) return;
    pending_.push_back(SynReport());
    Deliver(frame);
}

}  // namespace drev
