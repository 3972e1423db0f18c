#include "platform/port/port_open_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace drev {

namespace {

// What a fix may need to know beyond the errno.
struct Refusal {
    PortSyscalls& syscalls;
    std::string_view parport;
};

constexpr std::string_view LoadPpdev =
    "load the ppdev module: sudo modprobe ppdev, or there is no parallel port";
constexpr std::string_view JoinLp = "join the group lp: sudo adduser $USER lp, then log in again";
constexpr std::string_view UnknownHolder =
    "another program or driver holds the port: close the program, or unload lp: sudo rmmod lp";

#if defined(__x86_64__) || defined(__i386__)
constexpr std::string_view NoIoperm =
    "the kernel offers programs no I/O-port access (it was built without ioperm); "
    "use --port ppdev";
#else
constexpr std::string_view NoIoperm = "this machine has no x86 I/O ports; use --port ppdev";
#endif

// The first line of a kernel file, if it is one plain word such as "lp" or
// "ppdev0"; nothing else is shown to the user.
std::string KernelWord(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
    return plain ? std::string(text) : std::string();
}

// The kernel's name of the device that has the port claimed, "" when none
// has or it is not a plain name; nothing when the port's file cannot be
// read, as when the kernel has no such port.
std::optional<std::string> ActiveDevice(const Refusal& refusal) {
    if (refusal.parport.empty()) return std::nullopt;
    const std::string path =
        "/proc/sys/dev/parport/" + std::string(refusal.parport) + "/devices/active";
    std::string text;
    if (refusal.syscalls.ReadFile(path.c_str(), text) < 0) return std::nullopt;
    const std::string device = KernelWord(text);
    return device == "none" ? std::string() : device;
}

struct Holder {
    std::string_view namePrefix;  // of the kernel's device name
    std::string_view what;
    std::string_view fix;
};

constexpr std::array Holders{
    Holder{"lp", "the printer driver", "unload it: sudo rmmod lp"},
    Holder{"ppdev", "another program, through ppdev", "close that program"},
    Holder{"", "a driver", "stop what uses the port, or unload that driver"},
};

// "the port is held by lp (the printer driver)[ for its use alone]: unload it: sudo rmmod lp"
std::string HeldBy(const std::string& device, std::string_view alone) {
    const Holder& holder = *std::find_if(Holders.begin(), Holders.end(), [&](const Holder& h) {
        return device.starts_with(h.namePrefix);
    });
    return "the port is held by " + device + " (" + std::string(holder.what) + ")" +
           std::string(alone) + ": " + std::string(holder.fix);
}

// The claim waited and the port stayed taken.
std::string BusyFix(const Refusal& refusal) {
    const std::string device = ActiveDevice(refusal).value_or("");
    return device.empty() ? std::string(UnknownHolder) : HeldBy(device, "");
}

// ppdev is loaded (the open worked), but the kernel would not attach this
// program to the port: either there is no such port, or a device holds it
// for itself alone.
std::string NoPortFix(const Refusal& refusal) {
    const std::optional<std::string> device = ActiveDevice(refusal);
    if (!device) {
        return "the kernel has no parallel port " +
               std::string(refusal.parport.empty() ? "behind it" : refusal.parport) +
               ": load the port's driver: sudo modprobe parport_pc, or there is no parallel port";
    }
    if (device->empty())
        return "another program or driver has the port for its use alone: close it, or unload it";
    return HeldBy(*device, " for its use alone");
}

// The active mode of the kernel's lockdown, "none", "integrity" or
// "confidentiality"; empty when it cannot be told.
std::string LockdownMode(PortSyscalls& syscalls) {
    std::string text;
    if (syscalls.ReadFile("/sys/kernel/security/lockdown", text) < 0) return {};
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return KernelWord(std::string_view(text).substr(open + 1, close - open - 1));
}

std::string NotPermittedFix(const Refusal& refusal) {
    const std::string mode = LockdownMode(refusal.syscalls);
    if (mode == "none")
        return "the direct port needs root or the capability CAP_SYS_RAWIO; "
               "without them use --port ppdev";
    if (!mode.empty())
        return "the kernel is locked down (" + mode +
               "), as under Secure Boot, and then refuses the I/O ports even to root; "
               "use --port ppdev";
    return "the direct port needs root or the capability CAP_SYS_RAWIO, and a kernel that is not "
           "locked down (as under Secure Boot); otherwise use --port ppdev";
}

// The fix for one step's errno: a fixed text, or one made from what the
// kernel's files tell.
struct Fix {
    PortOpenStep step;
    int error;
    std::string_view text;
    std::string (*explain)(const Refusal&) = nullptr;
};

constexpr std::array Fixes{
    Fix{PortOpenStep::OpenDevice, ENOENT, LoadPpdev},
    Fix{PortOpenStep::OpenDevice, ENODEV, LoadPpdev},
    Fix{PortOpenStep::OpenDevice, ENXIO, LoadPpdev},
    Fix{PortOpenStep::OpenDevice, EACCES, JoinLp},
    Fix{PortOpenStep::OpenDevice, EPERM, JoinLp},
    Fix{PortOpenStep::OpenDevice, EBUSY, UnknownHolder},
    Fix{PortOpenStep::ClaimDevice, ENXIO, {}, NoPortFix},
    Fix{PortOpenStep::ClaimDevice, EBUSY, {}, BusyFix},
    Fix{PortOpenStep::ClaimDevice, EINTR, "a signal cut the wait for the port short: try again"},
    Fix{PortOpenStep::IoPermission, EPERM, {}, NotPermittedFix},
    Fix{PortOpenStep::IoPermission, EACCES, {}, NotPermittedFix},
    Fix{PortOpenStep::IoPermission, ENOSYS, NoIoperm},
};

std::string FixFor(PortOpenStep step, int error, const Refusal& refusal) {
    for (const Fix& fix : Fixes)
        if (fix.step == step && fix.error == error)
            return fix.explain != nullptr ? fix.explain(refusal) : std::string(fix.text);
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

std::string PortOpenError(PortOpenStep step, std::string_view subject, int error,
                          PortSyscalls& syscalls, std::string_view parport) {
    std::string message{Attempt(step)};
    message += subject;
    message += ": ";
    message += std::strerror(error);
    message += "; ";
    if (const std::string fix = FixFor(step, error, Refusal{syscalls, parport}); !fix.empty()) {
        message += fix;
        message += "; ";
    }
    message += "or use --port simulated";
    return message;
}

}  // namespace drev
