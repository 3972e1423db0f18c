#include "platform/source/evdev/device/evdev_device.h"

#include <algorithm>
#include <cerrno>

namespace drev {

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
    // What waits now was sent before the grab and has reached the desktop
    // already: read and dropped (through libevdev all the same, so that its
    // view of the keys stays true), or a key tapped just then would be
    // typed twice.
    if (const int result = ReadFrames([](EventFrame) {}); result != 0) {
        syscalls_.Grab(fd_, false);
        error = EvdevError(EvdevStep::Read, use_, path_, result);
        return TakeResult::Failed;
    }
    taken_ = true;
    pending_.clear();
    down_.reset();
    return TakeResult::Taken;
}

void EvdevDevice::LetGo() {
    if (!taken_) return;
    taken_ = false;
    syscalls_.Grab(fd_, false);  // fails only when the device is gone, and then it is free anyway
}

int EvdevDevice::ReadFrames(const std::function<void(EventFrame)>& frame) {
    for (;;) {
        input_event event{};
        const int status = syscalls_.NextEvent(description_.get(), LIBEVDEV_READ_FLAG_NORMAL, event);
        if (status == -EAGAIN) return 0;
        if (status < 0) return -status;
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // The frame being read is incomplete, and what the kernel still
            // holds is already in its key state: libevdev discards both
            // and tells the difference instead.
            pending_.clear();
            if (const int result = Resynchronise(frame); result != 0) return result;
            continue;
        }
        if (!taken_) continue;
        pending_.push_back(event);
        if (event.type == EV_SYN && event.code == SYN_REPORT) Deliver(frame);
    }
}

void EvdevDevice::Deliver(const std::function<void(EventFrame)>& frame) {
    // A press of a key already down is no new press: counted twice, it
    // would need two releases, and the key would stay down.
    std::erase_if(pending_, [this](const input_event& event) {
        return event.type == EV_KEY && event.code < KEY_CNT && event.value == 1 && down_[event.code];
    });
    for (const input_event& event : pending_)
        if (event.type == EV_KEY && event.code < KEY_CNT && event.value != 2)
            down_.set(event.code, event.value != 0);
    frame(pending_);
    pending_.clear();
}

int EvdevDevice::Resynchronise(const std::function<void(EventFrame)>& frame) {
    for (;;) {
        input_event event{};
        const int status = syscalls_.NextEvent(description_.get(), LIBEVDEV_READ_FLAG_SYNC, event);
        if (status == -EAGAIN) break;
        if (status < 0) return -status;
        if (taken_) pending_.push_back(event);
    }
    if (pending_.empty()) return 0;
    if (pending_.back().type != EV_SYN || pending_.back().code != SYN_REPORT) pending_.push_back(SynReport());
    Deliver(frame);
    return 0;
}

}  // namespace drev
