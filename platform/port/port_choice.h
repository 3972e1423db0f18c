// Which port the program talks to: the --port values and the opening of
// the chosen one, with the fallback of "auto" to the simulated keyboard.
// "keyboard" and "keyboard:SOURCE" are the simulated wiring too, its
// switches closed by a chord-key source (platform/source) that the program
// opens once it knows its session.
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

enum class PortKind { Auto, Simulated, Ppdev, Direct, Keyboard, Evdev };

struct PortChoice {
    PortKind kind = PortKind::Auto;
    // ppdev and evdev: the device; keyboard: the source after the colon
    // ("x11", "evdev"), or empty for the one that fits the session.
    std::string device = DefaultParportDevice;
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

inline constexpr std::string_view PortValues =
    "auto, simulated, ppdev, ppdev:DEVICE, direct, keyboard, keyboard:x11, keyboard:evdev, evdev:DEVICE";

// "auto", "simulated", "ppdev", "ppdev:/dev/parport1", "direct",
// "keyboard", "keyboard:x11", "keyboard:evdev", "evdev:/dev/input/by-id/...";
// nothing for anything else (also for "ppdev:" or "evdev:" without a device).
std::optional<PortChoice> ParsePortChoice(std::string_view value);

struct OpenedPort {
    std::unique_ptr<Port> port;                  // null when an explicit choice failed
    SimulatedKeyboardPort* simulated = nullptr;  // set when port is the simulated wiring
    std::string description;                     // "ppdev /dev/parport0", "simulated keyboard"...
    std::string notice;                          // why "auto" fell back to the simulated keyboard
    std::string error;                           // why an explicit choice failed
};

// "auto" tries the default ppdev device and falls back to the simulated
// keyboard with a notice; an explicit ppdev or direct either opens or fails.
OpenedPort OpenChosenPort(const PortChoice& choice, PortSyscalls& syscalls);

}  // namespace drev
