#include "platform/port/ppdev/ppdev_port.h"

#include "platform/port/port_open_error.h"

#include <fcntl.h>
#include <linux/major.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <utility>

namespace drev {

namespace {

// The ioctl that reads or writes each register; 0 where there is none.
struct RegisterRequests {
    Int16 port;
    unsigned long read;
    unsigned long write;
};

constexpr RegisterRequests Registers[] = {
    {DataRegister, PPRDATA, PPWDATA},
    {StatusRegister, PPRSTATUS, 0},
    {ControlRegister, PPRCONTROL, PPWCONTROL},
};

const RegisterRequests* RequestsFor(Int16 port) {
    for (const RegisterRequests& registers : Registers)
        if (registers.port == port) return &registers;
    return nullptr;
}

constexpr unsigned char OpenLines = 0xFF;

// The kernel's name of the port behind a ppdev device, "parport1" for minor
// 1; empty if the device is no ppdev device.
std::string ParportName(PortSyscalls& syscalls, int fd) {
    struct stat status {};
    if (syscalls.Fstat(fd, status) < 0 || !S_ISCHR(status.st_mode) || major(status.st_rdev) != PP_MAJOR)
        return {};
    return "parport" + std::to_string(minor(status.st_rdev));
}

}  // namespace

std::unique_ptr<PpdevPort> PpdevPort::Open(const std::string& device, unsigned settleMicroseconds,
                                           PortSyscalls& syscalls, std::string& error) {
    const int fd = syscalls.Open(device.c_str(), O_RDWR);
    if (fd < 0) {
        error = PortOpenError(PortOpenStep::OpenDevice, device, -fd, syscalls);
        return nullptr;
    }
    if (const int claimed = syscalls.Ioctl(fd, PPCLAIM, nullptr); claimed < 0) {
        const std::string parport = ParportName(syscalls, fd);
        syscalls.Close(fd);
        error = PortOpenError(PortOpenStep::ClaimDevice, device, -claimed, syscalls, parport);
        return nullptr;
    }
    // Data lines out, in case the port was left reading them. It cannot
    // fail on a claimed port, and the scan would not need it on a port
    // without the reverse direction.
    int forward = 0;
    syscalls.Ioctl(fd, PPDATADIR, &forward);
    return std::unique_ptr<PpdevPort>(new PpdevPort(device, fd, settleMicroseconds, syscalls));
}

PpdevPort::PpdevPort(std::string device, int fd, unsigned settleMicroseconds,
                     PortSyscalls& syscalls)
    : device_(std::move(device)),
      fd_(fd),
      syscalls_(syscalls),
      settling_(syscalls, settleMicroseconds) {}

PpdevPort::~PpdevPort() {
    ReleaseHeldKeys();
    syscalls_.Ioctl(fd_, PPRELEASE, nullptr);
    syscalls_.Close(fd_);
}

void PpdevPort::ReleaseHeldKeys() noexcept {
    unsigned char rest = RestingDataLines;
    syscalls_.Ioctl(fd_, PPWDATA, &rest);
}

void PpdevPort::vbOut(Int16 port, Int16 value) {
    const RegisterRequests* registers = RequestsFor(port);
    if (registers == nullptr || registers->write == 0) return;
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    syscalls_.Ioctl(fd_, registers->write, &byte);
    if (port == DataRegister) settling_.LinesChanged();
}

Int16 PpdevPort::vbInp(Int16 port) {
    const RegisterRequests* registers = RequestsFor(port);
    if (registers == nullptr) return OpenLines;
    if (port == StatusRegister) settling_.BeforeStatusRead();
    unsigned char byte = 0;
    if (syscalls_.Ioctl(fd_, registers->read, &byte) < 0) byte = OpenLines;
    if (port == StatusRegister) settling_.AfterStatusRead(byte);
    return byte;
}

}  // namespace drev
