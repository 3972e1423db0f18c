/*
 * Reaches the port's registers by I/O instructions behind PortSyscalls, translating the fixed
 * register numbers to offsets from a chosen base. Open gets the I/O permission before an object
 * exists, so the destructor and the register accesses can rely on it. Writes of the data register
 * and reads of the status register also pass through settling_, which decides whether a read must
 * wait first.
 */
#include "platform/port/direct/direct_port.h"

#include "platform/port/port_open_error.h"

#include <cstdio>

namespace drev {

namespace {

constexpr unsigned long RegisterCount = 3;

// Bit 5 of the control register turns the data lines into inputs on a
// bidirectional port; a port left so by another program reads no keys.
constexpr unsigned char ReverseDirectionBit = 0x20;

bool IsPortRegister(Int16 port) {
    return port >= DataRegister && port <= ControlRegister;
}

// The status register only reads: its lines are inputs.
bool IsWritable(Int16 port) { return port == DataRegister || port == ControlRegister; }

}  // namespace

std::string IoPortRange(std::uint16_t base) {
    // Even base 0xFFFF fits: "0xFFFF-0x10001" is 14 characters and the terminator.
    char range[16];
    std::snprintf(range, sizeof range, "0x%X-0x%X", static_cast<unsigned>(base),
                  static_cast<unsigned>(base + RegisterCount - 1));
    return range;
}

std::unique_ptr<DirectPort> DirectPort::Open(std::uint16_t base, unsigned settleMicroseconds,
                                             PortSyscalls& syscalls, std::string& error) {
    if (const int granted = syscalls.Ioperm(base, RegisterCount, 1); granted < 0) {
        error = PortOpenError(PortOpenStep::IoPermission, IoPortRange(base), -granted, syscalls);
        return nullptr;
    }
    auto port = std::unique_ptr<DirectPort>(new DirectPort(base, settleMicroseconds, syscalls));
    const unsigned short control = port->Address(ControlRegister);
    // Clears bit 5 alone and writes the other control bits back as read: 0x2C becomes 0x0C.
    syscalls.Outb(static_cast<unsigned char>(syscalls.Inb(control) & ~ReverseDirectionBit), control);
    return port;
}

DirectPort::DirectPort(std::uint16_t base, unsigned settleMicroseconds, PortSyscalls& syscalls)
    : base_(base), syscalls_(syscalls), settling_(syscalls, settleMicroseconds) {}

DirectPort::~DirectPort() {
    // Has to come first: this write needs the permission that the next call gives back.
    ReleaseHeldKeys();
    syscalls_.Ioperm(base_, RegisterCount, 0);
}

void DirectPort::ReleaseHeldKeys() noexcept { syscalls_.Outb(RestingDataLines, Address(DataRegister)); }

void DirectPort::vbOut(Int16 port, Int16 value) {
    if (!IsWritable(port)) return;
    syscalls_.Outb(static_cast<unsigned char>(value & 0xFF), Address(port));
    if (port == DataRegister) settling_.LinesChanged();
}

Int16 DirectPort::vbInp(Int16 port) {
    if (!IsPortRegister(port)) return 0xFF;
    if (port != StatusRegister) return syscalls_.Inb(Address(port));
    // The wait has to precede the read, and the level read then decides whether the next read may
    // need one.
    settling_.BeforeStatusRead();
    const unsigned char status = syscalls_.Inb(Address(port));
    settling_.AfterStatusRead(status);
    return status;
}

}  // namespace drev
