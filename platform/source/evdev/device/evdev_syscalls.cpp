/*
 * Carries out the device operations on the real kernel. Most calls return a negative errno value
 * on failure, while Describe and ListDevices set a positive one through their error argument. The
 * descriptor from Open serves the reading, grabbing and writing calls until Close, and the one
 * from WatchDirectory is emptied by ChangedNames. The class holds no state, so one shared object
 * is enough.
 */
#include "platform/source/evdev/device/evdev_syscalls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace drev {

namespace {

// Must wrap the system call directly, since any call in between could overwrite errno.
int Result(int value) { return value < 0 ? -errno : value; }

// "event2" before "event10".
bool ByNumber(const std::string& a, const std::string& b) {
    // Comparing lengths first works because the names share the prefix "event": 6 characters sort
    // before 7, and equal lengths compare digit by digit.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

class KernelEvdevSyscalls final : public EvdevSyscalls {
public:
    int Open(const std::string& path) override {
        // Read and write access is tried first because Write needs it; reading alone is the
        // fallback when permission is refused or the file system is read-only. Other errors, such
        // as ENOENT, are returned at once. O_NONBLOCK is what lets EvdevDevice::ReadFrames end on
        // -EAGAIN instead of waiting for the next key.
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return Result(fd);
        return Result(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }

    void Close(int fd) override { close(fd); }

    EvdevDescription Describe(int fd, int& error) override {
        libevdev* device = nullptr;
        const int result = libevdev_new_from_fd(fd, &device);
        error = result < 0 ? -result : 0;
        return EvdevDescription(result < 0 ? nullptr : device);
    }

    int KeysDown(int fd, KeyBits& down) override {
        // One bit per key code, rounded up to whole bytes: code 30 is bit 6 of bits[3].
        unsigned char bits[(KEY_CNT + 7) / 8] = {};
        if (ioctl(fd, EVIOCGKEY(sizeof bits), bits) < 0) return -errno;
        // Cleared only after the ioctl succeeded, so a failure leaves the caller's set as it was.
        down.reset();
        for (std::size_t code = 0; code < KEY_CNT; ++code)
            if ((bits[code / 8] >> (code % 8)) & 1) down.set(code);
        return 0;
    }

    int Write(int fd, const input_event* events, int count) override {
        const ssize_t bytes = write(fd, events, sizeof(input_event) * static_cast<std::size_t>(count));
        return bytes < 0 ? -errno : 0;
    }

    int Grab(int fd, bool take) override {
        // EVIOCGRAB reads the argument itself as the flag, not as an address to look at: non-zero
        // grabs, zero releases.
        return Result(ioctl(fd, EVIOCGRAB, reinterpret_cast<void*>(take ? 1L : 0L)));
    }

    int NextEvent(libevdev* device, unsigned flags, input_event& event) override {
        for (;;) {
            const int status = libevdev_next_event(device, flags, &event);
            // A signal is no reason to stop reading, so only EINTR is retried; -EAGAIN and the
            // sync status go back to the caller, which acts on them.
            if (status != -EINTR) return status;
        }
    }

    std::optional<bool> MadeBySoftware(const std::string& path) override {
        // Follows links such as those in by-id to the event node, whose name is then looked up in
        // sysfs. A result under /sys/devices/virtual/ means true; a path that cannot be resolved
        // gives no answer rather than false. realpath allocates both results, hence the calls to
        // free.
        char* node = realpath(path.c_str(), nullptr);
        if (node == nullptr) return std::nullopt;
        const std::string name = std::filesystem::path(node).filename();
        std::free(node);
        char* device = realpath(("/sys/class/input/" + name).c_str(), nullptr);
        if (device == nullptr) return std::nullopt;
        const bool virtualDevice = std::string_view(device).starts_with("/sys/devices/virtual/");
        std::free(device);
        return virtualDevice;
    }

    int Poll(pollfd* fds, int count, int timeoutMs) override {
        return Result(poll(fds, static_cast<nfds_t>(count), timeoutMs));
    }

    std::vector<std::string> ListDevices(int& error) override {
        std::vector<std::string> names;
        error = 0;
        DIR* directory = opendir(InputDirectory);
        if (directory == nullptr) {
            error = errno;
            return names;
        }
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            // Leaves out the directory's other entries, such as by-id and mice. An empty result
            // with error 0 means the directory was readable but held no event nodes.
            if (name.starts_with("event")) names.push_back(name);
        }
        closedir(directory);
        std::sort(names.begin(), names.end(), ByNumber);
        for (std::string& name : names) name = std::string(InputDirectory) + "/" + name;
        return names;
    }

    int WatchDirectory(const std::string& directory) override {
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) return -errno;
        // A node appears as root's, then udev gives it its group and ACL.
        if (inotify_add_watch(fd, directory.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            close(fd);
            return -error;
        }
        return fd;
    }

    std::vector<std::string> ChangedNames(int watchFd) override {
        std::vector<std::string> names;
        // Aligned because the events are read in place through an inotify_event pointer.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t bytes = read(watchFd, buffer, sizeof buffer);
            // The descriptor does not block, so an emptied queue ends the loop with EAGAIN; any
            // other failure ends it too, keeping the names gathered so far. A name can occur more
            // than once, for instance when a node is created and then given its group.
            if (bytes <= 0) break;
            for (ssize_t at = 0; at < bytes;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.emplace_back(event->name);
                // len counts the null padding after the name, so this lands exactly on the next
                // event.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }
};

}  // namespace

EvdevSyscalls& RealEvdevSyscalls() {
    // Made at the first call and kept until the program exits, so the references that devices hold
    // stay valid while it runs.
    static KernelEvdevSyscalls syscalls;
    return syscalls;
}

}  // namespace drev
