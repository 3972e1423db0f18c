#include "port_syscalls.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define DREV_HAVE_IO_PORTS 1
#endif

namespace drev {

namespace {

int ResultOrError(int result) { return result < 0 ? -errno : result; }

// PPCLAIM waits for as long as another program holds the port. An alarm
// cuts the wait short, and the port counts as busy.
constexpr int ClaimWaitSeconds = 2;

void IgnoreAlarm(int) {}

int ClaimWithinAWhile(int fd) {
    struct sigaction interrupting {}, previous {};
    interrupting.sa_handler = IgnoreAlarm;  // no SA_RESTART: the ioctl returns EINTR
    sigemptyset(&interrupting.sa_mask);
    sigaction(SIGALRM, &interrupting, &previous);
    itimerval alarm{}, previousAlarm{};
    alarm.it_value.tv_sec = ClaimWaitSeconds;
    setitimer(ITIMER_REAL, &alarm, &previousAlarm);

    const int result = ResultOrError(::ioctl(fd, PPCLAIM));

    setitimer(ITIMER_REAL, &previousAlarm, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    return result == -EINTR ? -EBUSY : result;
}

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
};

}  // namespace

PortSyscalls& RealPortSyscalls() {
    static LinuxPortSyscalls syscalls;
    return syscalls;
}

}  // namespace drev
