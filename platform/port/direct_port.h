// The parallel port's I/O addresses 0x378 to 0x37A themselves, for systems
// without ppdev. Needs root or CAP_SYS_RAWIO; the permission is given back
// when the object goes.
#pragma once

#include "interfaces.h"
#include "port_syscalls.h"

#include <memory>
#include <string>

namespace drev {

inline constexpr const char* DirectPortRange = "0x378-0x37A";

class DirectPort final : public Port {
public:
    // On failure returns null and sets error to one line with the reason
    // and the fix.
    static std::unique_ptr<DirectPort> Open(PortSyscalls& syscalls, std::string& error);
    ~DirectPort() override;

    DirectPort(const DirectPort&) = delete;
    DirectPort& operator=(const DirectPort&) = delete;

    // Data (888) and control (890) can be written, all three registers
    // read; nothing else is touched, and other addresses read 0xFF.
    void vbOut(Int16 port, Int16 value) override;
    Int16 vbInp(Int16 port) override;

private:
    explicit DirectPort(PortSyscalls& syscalls) : syscalls_(syscalls) {}

    PortSyscalls& syscalls_;
};

}  // namespace drev
