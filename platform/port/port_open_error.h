// The one-line message for a port that cannot be opened: what was tried,
// the system's reason and the fix, always ending with the way out that
// needs no hardware.
#pragma once

#include <string>
#include <string_view>

namespace drev {

enum class PortOpenStep {
    OpenDevice,   // open() of a ppdev device
    ClaimDevice,  // PPCLAIM on it
    IoPermission, // ioperm() on the I/O ports
};

// subject names the device or the ports, e.g. "/dev/parport0";
// error is a positive errno value.
std::string PortOpenError(PortOpenStep step, std::string_view subject, int error);

}  // namespace drev
