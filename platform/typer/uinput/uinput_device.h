// The calls the uinput backend makes on /dev/uinput, behind a small
// interface: the real device, or in tests anything that records the setup
// and passes the events on (to a pipe, say).
#pragma once

#include <linux/input.h>
#include <linux/uinput.h>

#include <cstddef>
#include <memory>
#include <string>

namespace drev {

class UinputDevice {
public:
    virtual ~UinputDevice() = default;
    // Each returns 0, or the errno value of the failed call.
    virtual int SetEventBit(int type) = 0;              // UI_SET_EVBIT
    virtual int SetKeyBit(int code) = 0;                // UI_SET_KEYBIT
    virtual int SetMscBit(int code) = 0;                // UI_SET_MSCBIT
    virtual int SetLedBit(int code) = 0;                // UI_SET_LEDBIT
    virtual int Setup(const uinput_setup& setup) = 0;   // UI_DEV_SETUP
    virtual int Create() = 0;                           // UI_DEV_CREATE
    virtual int Destroy() = 0;                          // UI_DEV_DESTROY
    virtual int Write(const input_event* events, std::size_t count) = 0;
    // What the desktop sends back (the lights it sets, EV_LED): a
    // descriptor that turns readable then, or -1 for a device that tells
    // nothing...
    virtual int FeedbackFd() const { return -1; }
    // ...and up to `capacity` of those events: how many, 0 when none waits,
    // or -errno.
    virtual int ReadFeedback(input_event*, int) { return 0; }
    // The name of the device's event node once it exists ("event7"), as the
    // desktop's input library names it; empty where it is not known.
    virtual std::string EventNode() const { return {}; }
};

constexpr const char* UinputPath = "/dev/uinput";

// Writes whole events to a descriptor, going on after an interrupted or
// short write. Returns 0 or the errno value.
int WriteEvents(int fd, const input_event* events, std::size_t count);

// The kernel's virtual input device. nullptr and a one-line message when
// it cannot be opened.
std::unique_ptr<UinputDevice> OpenUinputDevice(const char* path, std::string& error);

// What to tell the user when opening `path` failed with `errorNumber`: the
// device, the system's reason and how to get access.
std::string UinputOpenError(const char* path, int errorNumber);

}  // namespace drev
