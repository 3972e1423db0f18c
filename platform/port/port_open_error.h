// The one-line message for a port that cannot be opened: what was tried,
// the system's reason and the fix, always ending with the way out that
// needs no hardware. Where the errno alone does not tell the cause, the
// kernel's own files are read through the system-call seam: who holds a
// busy port (/proc/sys/dev/parport/PORT/devices/active) and whether the
// kernel is locked down (/sys/kernel/security/lockdown).
#pragma once

#include "platform/port/port_syscalls.h"

#include <string>
#include <string_view>

namespace drev {

enum class PortOpenStep {
    OpenDevice,   // open() of a ppdev device
    ClaimDevice,  // PPCLAIM on it
    IoPermission, // ioperm() on the I/O ports
};

// subject names the device or the ports, e.g. "/dev/parport0"; error is a
// positive errno value; parport is the kernel's name of the port
// ("parport0") when known.
std::string PortOpenError(PortOpenStep step, std::string_view subject, int error,
                          PortSyscalls& syscalls, std::string_view parport = {});

}  // namespace drev
