#include "port_open_error.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace drev {

namespace {

struct Fix {
    bool ioPorts;  // the direct backend rather than ppdev
    int error;
    std::string_view text;
};

constexpr std::string_view LoadPpdev =
    "load the ppdev module: sudo modprobe ppdev, or there is no parallel port";

constexpr std::array Fixes{
    Fix{false, ENOENT, LoadPpdev},
    Fix{false, ENODEV, LoadPpdev},
    Fix{false, ENXIO, LoadPpdev},
    Fix{false, EBUSY, "another program or driver holds the port: close the program, or "
                      "unload lp: sudo rmmod lp"},
    Fix{false, EACCES, "join the group lp: sudo adduser $USER lp, then log in again"},
    Fix{false, EPERM, "join the group lp: sudo adduser $USER lp, then log in again"},
    Fix{true, EPERM, "the direct port needs root or the capability CAP_SYS_RAWIO; "
                     "without them use --port ppdev"},
    Fix{true, EACCES, "the direct port needs root or the capability CAP_SYS_RAWIO; "
                      "without them use --port ppdev"},
    Fix{true, ENOSYS, "this machine has no x86 I/O ports; use --port ppdev"},
};

std::string_view FixFor(PortOpenStep step, int error) {
    const bool ioPorts = step == PortOpenStep::IoPermission;
    for (const Fix& fix : Fixes)
        if (fix.ioPorts == ioPorts && fix.error == error) return fix.text;
    return {};
}

std::string_view Attempt(PortOpenStep step) {
    switch (step) {
    case PortOpenStep::OpenDevice: return "cannot open the parallel port ";
    case PortOpenStep::ClaimDevice: return "cannot claim the parallel port ";
    case PortOpenStep::IoPermission: return "cannot reach the I/O ports ";
    }
    return "cannot use ";
}

}  // namespace

std::string PortOpenError(PortOpenStep step, std::string_view subject, int error) {
    std::string message{Attempt(step)};
    message += subject;
    message += ": ";
    message += std::strerror(error);
    message += "; ";
    if (const std::string_view fix = FixFor(step, error); !fix.empty()) {
        message += fix;
        message += "; ";
    }
    message += "or use --port simulated";
    return message;
}

}  // namespace drev
