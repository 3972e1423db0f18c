/*
 * Reads and writes the parallel port at its fixed I/O addresses, where the register number is
 * itself the address. Open obtains the permission for all three addresses before it builds the
 * object, and the destructor gives the same range back. Requests for other addresses return before
 * any I/O instruction.
 */
#include "direct_port.h"

#include "port_open_error.h"

namespace drev {

namespace {

constexpr unsigned long FirstAddress = DataRegister;
constexpr unsigned long AddressCount = 3;

bool IsPortRegister(Int16 port) {
    return port >= DataRegister && port <= ControlRegister;
}

// The status register only reads: its lines are inputs.
bool IsWritable(Int16 port) { return port == DataRegister || port == ControlRegister; }

}  // namespace

std::unique_ptr<DirectPort> DirectPort::Open(PortSyscalls& syscalls, std::string& error) {
    if (const int granted = syscalls.Ioperm(FirstAddress, AddressCount, 1); granted < 0) {
        // Ioperm reports failure as -errno; the minus sign makes it a positive errno value for the
        // message.
        error = PortOpenError(PortOpenStep::IoPermission, DirectPortRange, -granted);
        return nullptr;
    }
    return std::unique_ptr<DirectPort>(new DirectPort(syscalls));
}

DirectPort::~DirectPort() { syscalls_.Ioperm(FirstAddress, AddressCount, 0); }

void DirectPort::vbOut(Int16 port, Int16 value) {
    if (!IsWritable(port)) return;
    syscalls_.Outb(static_cast<unsigned char>(value & 0xFF), static_cast<unsigned short>(port));
}

Int16 DirectPort::vbInp(Int16 port) {
    if (!IsPortRegister(port)) return 0xFF;
    return syscalls_.Inb(static_cast<unsigned short>(port));
}

}  // namespace drev
