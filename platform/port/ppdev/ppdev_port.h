// The parallel port through Linux's ppdev driver (/dev/parportN): a member
// of the device's group (lp on Debian) needs no root. The port is claimed
// for as long as the object lives.
#pragma once

#include "engine/interfaces.h"
#include "platform/process/key_release_guard.h"
#include "platform/port/line_settling.h"
#include "platform/port/port_syscalls.h"

#include <memory>
#include <string>

namespace drev {

inline constexpr const char* DefaultParportDevice = "/dev/parport0";

// A key holder too: every way out of the program (a signal, a lost display,
// exit) rests the key lines first, even one that never reaches the
// destructor.
class PpdevPort final : public Port, public KeyHolder {
public:
    // Opens and claims the device and sets its data lines to output. On
    // failure returns null and sets error to one line naming the device, the
    // system's reason and the fix.
    static std::unique_ptr<PpdevPort> Open(const std::string& device, unsigned settleMicroseconds,
                                           PortSyscalls& syscalls, std::string& error);
    ~PpdevPort() override;  // lines to rest, then releases the port and closes the device

    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    // Data (888) and control (890) can be written; data, status (889) and
    // control read. The port calls report nothing: a failed read gives 0xFF,
    // what an open line reads, so no key is ever seen down by mistake.
    // The control register reads as parport_pc's copy of what was last
    // written (0Ch after the claim), not as the hardware's register.
    void vbOut(Int16 port, Int16 value) override;
    Int16 vbInp(Int16 port) override;

    const std::string& Device() const { return device_; }

    // Every data line high: no key line driven. The port stays claimed.
    void ReleaseHeldKeys() noexcept override;

private:
    PpdevPort(std::string device, int fd, unsigned settleMicroseconds, PortSyscalls& syscalls);

    std::string device_;
    int fd_;
    PortSyscalls& syscalls_;
    LineSettling settling_;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
