#include "port_syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define DREV_HAVE_IO_PORTS 1
#endif

namespace drev {

namespace {

int ResultOrError(int result) { return result < 0 ? -errno : result; }

class LinuxPortSyscalls final : public PortSyscalls {
public:
    int Open(const char* path, int flags) override {
        return ResultOrError(::open(path, flags | O_CLOEXEC));
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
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
