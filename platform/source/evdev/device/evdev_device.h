// One input event device the program reads: opened, described, taken for
// the program alone only while none of its keys is down, read in whole
// frames (the events up to each SYN_REPORT), and given back.
//
// Taking a device while a key is held would leave that key down in the
// desktop for good (its release would reach only this program), so Take()
// refuses then, and the caller tries again once the keys are up.
#pragma once

#include "platform/source/evdev/device/evdev_errors.h"
#include "platform/source/evdev/device/evdev_syscalls.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace drev {

using EventFrame = std::span<const input_event>;

class EvdevDevice {
public:
    // Opens and describes the device; null and a one-line message when it
    // cannot be had.
    static std::unique_ptr<EvdevDevice> Open(const std::string& path, EvdevUse use,
                                             EvdevSyscalls& syscalls, std::string& error);
    ~EvdevDevice();  // gives the device back and closes it
    EvdevDevice(const EvdevDevice&) = delete;
    EvdevDevice& operator=(const EvdevDevice&) = delete;

    const std::string& Path() const { return path_; }
    const libevdev* Description() const { return description_.get(); }
    int Fd() const { return fd_; }
    bool Taken() const { return taken_; }

    enum class TakeResult { Taken, KeysDown, Failed };
    // Takes the device if no key of it is down. Failed sets error (EBUSY:
    // another program holds it).
    TakeResult Take(std::string& error);
    // Gives the device back to the desktop.
    void LetGo();

    // Reads everything waiting, through libevdev, and hands each complete
    // frame, with its SYN_REPORT, to `frame`. After the kernel dropped
    // events (SYN_DROPPED) the frame handed on instead holds the key
    // changes the program missed, as libevdev's own resynchronisation
    // tells them, so no key stays down and none is pressed twice. While
    // the device is not taken the events are read and dropped: the desktop
    // has them already. Returns 0, or the positive errno value of a failed
    // read (ENODEV: unplugged).
    int ReadFrames(const std::function<void(EventFrame)>& frame);

    // The keys down as far as the frames handed on tell.
    const KeyBits& KeysDown() const { return down_; }

private:
    EvdevDevice(std::string path, int fd, EvdevDescription description, EvdevUse use,
                EvdevSyscalls& syscalls);
    bool AnyKeyDown(std::string& error);
    void Deliver(const std::function<void(EventFrame)>& frame);
    int Resynchronise(const std::function<void(EventFrame)>& frame);

    std::string path_;
    int fd_;
    EvdevDescription description_;
    EvdevUse use_;
    EvdevSyscalls& syscalls_;
    bool taken_ = false;
    std::vector<input_event> pending_;  // the frame being read
    KeyBits down_;
};

// A frame's closing event.
input_event SynReport();

}  // namespace drev
