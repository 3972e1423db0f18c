/*
 * Carries out the UinputDevice calls on a real descriptor, turning system call failures into
 * returned errno values. OpenUinputDevice opens the path and hands the descriptor to a
 * KernelUinputDevice, which closes it when destroyed. Writing goes through WriteEvents, which
 * works on any descriptor, and a failed open gets its user message from UinputOpenError.
 */
#include "platform/typer/uinput/uinput_device.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace drev {
namespace {

class KernelUinputDevice final : public UinputDevice {
public:
    explicit KernelUinputDevice(int fd) : fd_(fd) {}
    ~KernelUinputDevice() override { close(fd_); }

    int SetEventBit(int type) override { return Call(ioctl(fd_, UI_SET_EVBIT, type)); }
    int SetKeyBit(int code) override { return Call(ioctl(fd_, UI_SET_KEYBIT, code)); }
    int SetMscBit(int code) override { return Call(ioctl(fd_, UI_SET_MSCBIT, code)); }
    int SetLedBit(int code) override { return Call(ioctl(fd_, UI_SET_LEDBIT, code)); }
    int Setup(const uinput_setup& setup) override { return Call(ioctl(fd_, UI_DEV_SETUP, &setup)); }
    int Create() override { return Call(ioctl(fd_, UI_DEV_CREATE)); }
    int Destroy() override { return Call(ioctl(fd_, UI_DEV_DESTROY)); }
    int Write(const input_event* events, std::size_t count) override {
        return WriteEvents(fd_, events, count);
    }
    int FeedbackFd() const override { return fd_; }
    int ReadFeedback(input_event* events, int capacity) override {
        for (;;) {
            const ssize_t bytes = read(fd_, events, sizeof(input_event) * static_cast<std::size_t>(capacity));
            // Counts whole events: where an input_event takes 24 bytes, a read of 48 gives 2.
            if (bytes >= 0) return static_cast<int>(static_cast<std::size_t>(bytes) / sizeof(input_event));
            if (errno == EINTR) continue;
            // The descriptor is non-blocking, so EAGAIN means that nothing waits. Other errors are
            // negated here, unlike in the setup calls, because a positive result is a count of
            // events.
            return errno == EAGAIN ? 0 : -errno;
        }
    }

    std::string EventNode() const override {
        char name[64]{};
        // The size passed leaves out the last byte of the zeroed buffer, so the name stays
        // terminated. The kernel gives the input device's name, such as "input12"; its event node
        // is an entry in that device's sysfs directory.
        if (ioctl(fd_, UI_GET_SYSNAME(sizeof name - 1), name) < 0) return {};
        std::error_code failed;
        // With the error code passed, a directory that cannot be opened gives an empty range
        // instead of an exception, and the result is an empty name.
        for (const auto& entry :
             std::filesystem::directory_iterator("/sys/devices/virtual/input/" + std::string(name), failed)) {
            const std::string node = entry.path().filename().string();
            if (node.starts_with("event")) return node;
        }
        return {};
    }

private:
    // Reads errno straight after the ioctl, before another call can change it.
    static int Call(int result) { return result < 0 ? errno : 0; }
    int fd_;
};

}  // namespace

int WriteEvents(int fd, const input_event* events, std::size_t count) {
    const char* bytes = reinterpret_cast<const char*>(events);
    std::size_t left = count * sizeof(input_event);
    while (left > 0) {
        // A short write moves on by the bytes taken: of 48 bytes with 24 written, the next pass
        // sends the other 24. Errors other than EINTR end the loop, EAGAIN included, and earlier
        // events may already be out by then.
        const ssize_t written = write(fd, bytes, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::unique_ptr<UinputDevice> OpenUinputDevice(const char* path, std::string& error) {
    // Read too, for the lights the desktop sets on the device.
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Typing needs only write access, so a node that refuses reading is tried again write-only. If
    // this fails too, errno below is that of the second attempt.
    if (fd < 0 && errno == EACCES) fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = UinputOpenError(path, errno);
        return nullptr;
    }
    return std::make_unique<KernelUinputDevice>(fd);
}

std::string UinputOpenError(const char* path, int errorNumber) {
    std::string message = "cannot open " + std::string(path) + ": " + std::strerror(errorNumber) + "; ";
    switch (errorNumber) {
    case ENOENT:
    // ENODEV and ENXIO mean that the node exists but no driver answers behind it, so the advice is
    // the same as for a missing node.
    case ENODEV:
    case ENXIO:
        return message + "load the virtual keyboard module with 'sudo modprobe uinput'";
    case EACCES:
    case EPERM:
        return message +
               "give your login access with the udev rule 70-drev-keyboard-uinput.rules (tag "
               "uaccess) in /etc/udev/rules.d or /usr/lib/udev/rules.d, then run 'sudo udevadm "
               "control --reload && sudo udevadm trigger' (or 'sudo modprobe uinput') and log in again";
    default:
        return message + "check that the uinput module is loaded ('sudo modprobe uinput') and "
                         "that you may write to the device";
    }
}

}  // namespace drev
