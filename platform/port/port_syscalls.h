// The system calls the real port backends make, behind one interface, so
// that tests can record the exact call sequence and benchmarks can replace
// the calls by ones that do nothing.
//
// Calls that can fail return the system's result on success and -errno on
// failure, so that no caller has to look at the global errno.
#pragma once

#include <string>
#include <sys/stat.h>

namespace drev {

class PortSyscalls {
public:
    virtual ~PortSyscalls() = default;

    virtual int Open(const char* path, int flags) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;
    virtual int Fstat(int fd, struct stat& status) = 0;

    // x86 I/O-port access; Ioperm returns -ENOSYS on machines without it.
    virtual int Ioperm(unsigned long from, unsigned long count, int turnOn) = 0;
    virtual void Outb(unsigned char value, unsigned short port) = 0;
    virtual unsigned char Inb(unsigned short port) = 0;

    // Spins for the given time without giving the processor away: the wait
    // for the key lines to settle is a few microseconds, far below what a
    // sleep can promise.
    virtual void BusyWait(unsigned microseconds) = 0;

    // The text of a small file of the kernel's (/proc, /sys), to explain a
    // refusal; 0 or -errno.
    virtual int ReadFile(const char* path, std::string& text) = 0;
};

// The operating system's own calls.
PortSyscalls& RealPortSyscalls();

// The busy-wait of RealPortSyscalls(), on the monotonic clock.
void BusyWaitMicroseconds(unsigned microseconds);

}  // namespace drev
