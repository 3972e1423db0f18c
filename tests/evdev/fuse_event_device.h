// A file that answers like a Linux event device, served by this process
// through FUSE, so that the kernel's own open, ioctl, poll and read paths
// run against the real kernel calls of the seam. It answers the queries
// libevdev makes (name, identity, capabilities, key state), queues frames,
// wakes pollers, and once "unplugged" ends reads with ENODEV and polls
// with POLLERR | POLLHUP, as an event device does. EVIOCGRAB cannot pass
// through FUSE (its argument is a plain integer), so tests keep the grab
// behind the seam.
//
// Needs root and /dev/fuse; Mount says why not otherwise.
#pragma once

#include "tests/evdev/scripted_evdev.h"

#include <memory>
#include <string>
#include <vector>

namespace drev::testing {

class FuseEventDevice {
public:
    static std::unique_ptr<FuseEventDevice> Mount(const DeviceSpec& spec, std::string& whyNot);
    ~FuseEventDevice();  // unmounts
    FuseEventDevice(const FuseEventDevice&) = delete;
    FuseEventDevice& operator=(const FuseEventDevice&) = delete;

    std::string Path() const;  // the device file

    // The device sends one frame (a SYN_REPORT is added).
    void Send(std::vector<input_event> frame);
    void Unplug();

    struct State;

private:
    FuseEventDevice() = default;
    std::unique_ptr<State> state_;
};

}  // namespace drev::testing
