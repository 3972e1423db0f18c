// The system calls the real port backends make, behind one interface, so
// that tests can record the exact call sequence and benchmarks can replace
// the calls by ones that do nothing.
//
// Calls that can fail return the system's result on success and -errno on
// failure, so that no caller has to look at the global errno.
#pragma once

namespace drev {

class PortSyscalls {
public:
    virtual ~PortSyscalls() = default;

    virtual int Open(const char* path, int flags) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;

    // x86 I/O-port access; Ioperm returns -ENOSYS on machines without it.
    virtual int Ioperm(unsigned long from, unsigned long count, int turnOn) = 0;
    virtual void Outb(unsigned char value, unsigned short port) = 0;
    virtual unsigned char Inb(unsigned short port) = 0;
};

// The operating system's own calls.
PortSyscalls& RealPortSyscalls();

}  // namespace drev
