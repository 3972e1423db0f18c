// The parallel port's three registers at their I/O addresses (0x378 to
// 0x37A on the first port of a PC, elsewhere on a PCI or PCIe card), for
// systems without ppdev. Needs root or CAP_SYS_RAWIO; the permission is
// given back when the object goes.
#pragma once

#include "engine/interfaces.h"
#include "platform/process/key_release_guard.h"
#include "platform/port/line_settling.h"
#include "platform/port/port_syscalls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace drev {

inline constexpr std::uint16_t DefaultDirectAddress = 0x378;

// "0x378-0x37A": the three registers from base.
std::string IoPortRange(std::uint16_t base);

// A key holder too, as PpdevPort: every way out rests the key lines first.
class DirectPort final : public Port, public KeyHolder {
public:
    // Sets the port's data lines to output (forward mode). On failure
    // returns null and sets error to one line with the reason and the fix.
    static std::unique_ptr<DirectPort> Open(std::uint16_t base, unsigned settleMicroseconds,
                                            PortSyscalls& syscalls, std::string& error);
    ~DirectPort() override;  // lines to rest, then the permission is given back

    DirectPort(const DirectPort&) = delete;
    DirectPort& operator=(const DirectPort&) = delete;

    // Data (888) and control (890) can be written, all three registers
    // read, at base, base + 1 and base + 2; nothing else is touched, and
    // other addresses read 0xFF. The control register reads as the hardware
    // has it.
    void vbOut(Int16 port, Int16 value) override;
    Int16 vbInp(Int16 port) override;

    // Every data line high: no key line driven.
    void ReleaseHeldKeys() noexcept override;

private:
    DirectPort(std::uint16_t base, unsigned settleMicroseconds, PortSyscalls& syscalls);

    unsigned short Address(Int16 port) const {
        return static_cast<unsigned short>(base_ + (port - DataRegister));
    }

    std::uint16_t base_;
    PortSyscalls& syscalls_;
    LineSettling settling_;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
