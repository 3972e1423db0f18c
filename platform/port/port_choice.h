// Which port the program talks to: the --port values and the opening of
// the chosen one, with the fallback of "auto" to the simulated keyboard.
// "keyboard" and "keyboard:SOURCE" are the simulated wiring too, its
// switches closed by a chord-key source (platform/source) that the program
// opens once it knows its session.
#pragma once

#include "platform/port/direct/direct_port.h"
#include "engine/interfaces.h"
#include "platform/port/line_settling.h"
#include "platform/port/port_syscalls.h"
#include "platform/port/ppdev/ppdev_port.h"
#include "platform/port/simulated/simulated_port.h"

#include <cstdint>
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
    std::uint16_t address = DefaultDirectAddress;  // direct only
    unsigned settleMicroseconds = DefaultSettleMicroseconds;  // the real ports
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

inline constexpr std::string_view PortValues =
    "auto, simulated, ppdev, ppdev:DEVICE, direct, "
    "direct:0xADDR (ADDR hexadecimal, a multiple of 4, from 0x100 to 0xFFFC), "
    "keyboard, keyboard:x11, keyboard:evdev, evdev:DEVICE";

// "auto", "simulated", "ppdev", "ppdev:/dev/parport1", "direct",
// "direct:0x278", "keyboard", "keyboard:x11", "keyboard:evdev",
// "evdev:/dev/input/by-id/..."; nothing for anything else (also for
// "ppdev:" or "evdev:" without a device). The settling time is the default
// one.
//
// A direct address is the data register's, the first of three; it must be
// a multiple of 4 (the old ports sit at 0x278, 0x378 and 0x3BC, a card's
// registers at a multiple of 8) and not below 0x100, where the machine's
// own devices sit (the keyboard controller at 0x64 resets the machine on a
// write of 0xFE): a mistyped address writes to some other device.
std::optional<PortChoice> ParsePortChoice(std::string_view value);

struct OpenedPort {
    std::unique_ptr<Port> port;                  // null when an explicit choice failed
    SimulatedKeyboardPort* simulated = nullptr;  // set when port is the simulated wiring
    std::string description;                     // "ppdev /dev/parport0", "simulated keyboard"...
    std::string notice;                          // why "auto" fell back to the simulated keyboard
    bool noParallelPort = false;                 // "auto" fell back as there is no /dev/parport0
    std::string error;                           // why an explicit choice failed
};

// "auto" tries the default ppdev device and falls back to the simulated
// keyboard with a notice; an explicit ppdev or direct either opens or fails.
OpenedPort OpenChosenPort(const PortChoice& choice, PortSyscalls& syscalls);

}  // namespace drev
