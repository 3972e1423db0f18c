/*
 * Implements PortSyscalls with the Linux calls and turns their -1 and errno into a single negative
 * result. A claim runs under a time limit, and reading a kernel file combines open, read and
 * close. RealPortSyscalls hands out one shared object, whose busy-wait spins on the monotonic
 * clock.
 */
#include "platform/port/port_syscalls.h"

#include "platform/port/time_limited_call.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define DREV_HAVE_IO_PORTS 1
#endif

namespace drev {

namespace {

// errno is read at once, before another call can overwrite it.
int ResultOrError(int result) { return result < 0 ? -errno : result; }

// PPCLAIM waits for as long as another program holds the port. After this
// long the port counts as busy.
constexpr std::chrono::seconds ClaimWait{2};

int ClaimWithinAWhile(int fd) {
    const int result =
        CallWithTimeLimit(ClaimWait, [fd] { return ResultOrError(::ioctl(fd, PPCLAIM)); });
    // Passed on as busy, so that PortOpenError finds its EBUSY fix for the claim step; it has none
    // for ETIMEDOUT.
    return result == -ETIMEDOUT ? -EBUSY : result;
}

// Kernel files that explain a refusal are a line or two.
constexpr std::size_t ReadLimit = 4096;

class LinuxPortSyscalls final : public PortSyscalls {
public:
    int Open(const char* path, int flags) override {
        return ResultOrError(::open(path, flags | O_CLOEXEC));
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        if (request == PPCLAIM) return ClaimWithinAWhile(fd);
        return ResultOrError(::ioctl(fd, request, argument));
    }
    int Close(int fd) override { return ResultOrError(::close(fd)); }
    int Fstat(int fd, struct stat& status) override { return ResultOrError(::fstat(fd, &status)); }

#ifdef DREV_HAVE_IO_PORTS
    int Ioperm(unsigned long from, unsigned long count, int turnOn) override {
        return ResultOrError(::ioperm(from, count, turnOn));
    }
    void Outb(unsigned char value, unsigned short port) override { ::outb(value, port); }
    unsigned char Inb(unsigned short port) override { return ::inb(port); }
#else
    int Ioperm(unsigned long, unsigned long, int) override { return -ENOSYS; }
    void Outb(unsigned char, unsigned short) override {}
    unsigned char Inb(unsigned short) override { return 0xFF; }
#endif

    void BusyWait(unsigned microseconds) override { BusyWaitMicroseconds(microseconds); }

    int ReadFile(const char* path, std::string& text) override {
        const int fd = ResultOrError(::open(path, O_RDONLY | O_CLOEXEC));
        if (fd < 0) return fd;
        text.assign(ReadLimit, '\0');
        // A single read, so text past the first 4096 bytes is left out.
        const ssize_t length = ::read(fd, text.data(), text.size());
        // Saved before close, which may set errno itself.
        const int error = length < 0 ? -errno : 0;
        ::close(fd);
        // Cuts the zero padding down to the bytes read, or to nothing after a failed read.
        text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        return error;
    }
};

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

PortSyscalls& RealPortSyscalls() {
    // Built on the first call and kept until the program ends, so the ports can hold references to
    // it.
    static LinuxPortSyscalls syscalls;
    return syscalls;
}

void BusyWaitMicroseconds(unsigned microseconds) {
    // The LL factor widens the product, so large values do not overflow unsigned; 3 microseconds
    // become 3000 nanoseconds.
    const long long until = MonotonicNanoseconds() + microseconds * 1000LL;
    while (MonotonicNanoseconds() < until) {
    }
}

}  // namespace drev
