#include "ppdev_port.h"

#include "port_open_error.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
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

constexpr Int16 OpenLines = 0xFF;

}  // namespace

std::unique_ptr<PpdevPort> PpdevPort::Open(const std::string& device,
                                           PortSyscalls& syscalls,
                                           std::string& error) {
    const int fd = syscalls.Open(device.c_str(), O_RDWR);
    if (fd < 0) {
        error = PortOpenError(PortOpenStep::OpenDevice, device, -fd);
        return nullptr;
    }
    if (const int claimed = syscalls.Ioctl(fd, PPCLAIM, nullptr); claimed < 0) {
        syscalls.Close(fd);
        error = PortOpenError(PortOpenStep::ClaimDevice, device, -claimed);
        return nullptr;
    }
    return std::unique_ptr<PpdevPort>(new PpdevPort(device, fd, syscalls));
}

PpdevPort::PpdevPort(std::string device, int fd, PortSyscalls& syscalls)
    : device_(std::move(device)), fd_(fd), syscalls_(syscalls) {}

PpdevPort::~PpdevPort() {
    syscalls_.Ioctl(fd_, PPRELEASE, nullptr);
    syscalls_.Close(fd_);
}

void PpdevPort::vbOut(Int16 port, Int16 value) {
    const RegisterRequests* registers = RequestsFor(port);
    if (registers == nullptr || registers->write == 0) return;
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    syscalls_.Ioctl(fd_, registers->write, &byte);
}

Int16 PpdevPort::vbInp(Int16 port) {
    const RegisterRequests* registers = RequestsFor(port);
    if (registers == nullptr) return OpenLines;
    unsigned char byte = 0;
    if (syscalls_.Ioctl(fd_, registers->read, &byte) < 0) return OpenLines;
    return byte;
}

}  // namespace drev
