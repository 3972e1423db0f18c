// The kernel calls the input-device sources make, behind one interface, so
// that tests can script devices (their description, held keys, events,
// removal) and benchmarks can measure the sources without the kernel.
//
// Calls that can fail return 0 (or a count) on success and -errno on
// failure, so that no caller has to look at the global errno.
#pragma once

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {

// A device's name, identity and capabilities, as libevdev describes them.
struct LibevdevDeleter {
    void operator()(libevdev* device) const { libevdev_free(device); }
};
using EvdevDescription = std::unique_ptr<libevdev, LibevdevDeleter>;

// Which keys (and buttons) are down, by code.
using KeyBits = std::bitset<KEY_CNT>;

class EvdevSyscalls {
public:
    virtual ~EvdevSyscalls() = default;

    // Opens an event device for reading, non-blocking, and for writing its
    // lights where that is allowed: a descriptor or -errno.
    virtual int Open(const std::string& path) = 0;
    virtual void Close(int fd) = 0;

    // Name, identity (bus, vendor, product) and capabilities (EVIOCGNAME,
    // EVIOCGID, EVIOCGBIT...): null and error set to a positive errno value
    // when the descriptor is no event device or has gone.
    virtual EvdevDescription Describe(int fd, int& error) = 0;

    // The keys down now (EVIOCGKEY): 0 or -errno.
    virtual int KeysDown(int fd, KeyBits& down) = 0;

    // Events to the device (its lights, EV_LED): 0 or -errno.
    virtual int Write(int fd, const input_event* events, int count) = 0;

    // EVIOCGRAB: take the device for this program alone, or give it back.
    virtual int Grab(int fd, bool take) = 0;

    // The device's next event, through libevdev (libevdev_next_event on the
    // description Describe made): LIBEVDEV_READ_STATUS_SUCCESS, or
    // LIBEVDEV_READ_STATUS_SYNC with the SYN_DROPPED that says the kernel
    // dropped events. Then, with LIBEVDEV_READ_FLAG_SYNC, each event
    // libevdev makes up from the kernel's key state to bring the reader's
    // view up to date (STATUS_SYNC), until -EAGAIN. -EAGAIN when nothing
    // waits, or -errno (-ENODEV once the device is unplugged or the machine
    // has been suspended).
    virtual int NextEvent(libevdev* device, unsigned flags, input_event& event) = 0;

    // Whether the kernel made the device for a program (uinput), whatever
    // bus it claims: its node in sysfs hangs under /sys/devices/virtual.
    // Nothing when sysfs cannot tell (not mounted, in a container).
    virtual std::optional<bool> MadeBySoftware(const std::string& path) = 0;

    // poll(2): how many descriptors are ready, 0 on timeout, or -errno. A
    // removed device reports POLLERR or POLLHUP.
    virtual int Poll(pollfd* fds, int count, int timeoutMs) = 0;

    // Discovery: the event devices present now (/dev/input/event*), sorted.
    virtual std::vector<std::string> ListDevices(int& error) = 0;

    // Hot-plugging: a descriptor that turns readable when event devices
    // appear under `directory` or their permissions change, or -errno.
    virtual int WatchDirectory(const std::string& directory) = 0;
    // The names that appeared or changed under the watched directory since
    // the last call; empties the descriptor.
    virtual std::vector<std::string> ChangedNames(int watchFd) = 0;
};

// The kernel's own calls.
EvdevSyscalls& RealEvdevSyscalls();

inline constexpr const char* InputDirectory = "/dev/input";

}  // namespace drev
