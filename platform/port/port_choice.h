// Which port the program talks to: the --port values and the opening of
// the chosen one, with the fallback of "auto" to the simulated keyboard.
#pragma once

#include "interfaces.h"
#include "port_syscalls.h"
#include "ppdev_port.h"
#include "simulated_port.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace drev {

enum class PortKind { Auto, Simulated, Ppdev, Direct, Evdev };

struct PortChoice {
    PortKind kind = PortKind::Auto;
    std::string device = DefaultParportDevice;  // ppdev, or the input device of evdev
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

inline constexpr std::string_view PortValues =
    "auto, simulated, ppdev, ppdev:DEVICE, direct, evdev:DEVICE";

// "auto", "simulated", "ppdev", "ppdev:/dev/parport1", "direct",
// "evdev:/dev/input/by-id/..."; nothing for anything else (also for
// "ppdev:" or "evdev:" without a device).
std::optional<PortChoice> ParsePortChoice(std::string_view value);

struct OpenedPort {
    std::unique_ptr<Port> port;                  // null when an explicit choice failed
    SimulatedKeyboardPort* simulated = nullptr;  // set when port is the simulated keyboard
    std::string description;                     // "ppdev /dev/parport0", "simulated keyboard"...
    std::string notice;                          // why "auto" fell back to the simulated keyboard
    std::string error;                           // why an explicit choice failed
};

// "auto" tries the default ppdev device and falls back to the simulated
// keyboard with a notice; an explicit ppdev or direct either opens or fails.
OpenedPort OpenChosenPort(const PortChoice& choice, PortSyscalls& syscalls);

}  // namespace drev
