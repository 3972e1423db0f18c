/*
 * Turns a --port value into a PortChoice, and that into an open port. ParsePortChoice compares
 * whole names first, then the prefixes that carry a device, then a direct address, and gives
 * nothing when none fits. OpenChosenPort passes the choice to a helper that fills an OpenedPort; a
 * real port that fails leaves port null and error set. Only Auto goes on after such a failure, to
 * the simulated keyboard.
 */
#include "platform/port/port_choice.h"

#include "platform/port/port_open_error.h"

#include <cerrno>

#include <array>
#include <charconv>

namespace drev {

namespace {

// The kinds that name a device after a colon.
struct DevicePrefix {
    std::string_view prefix;
    PortKind kind;
};

constexpr std::array DevicePrefixes{
    DevicePrefix{"ppdev:", PortKind::Ppdev},
    DevicePrefix{"evdev:", PortKind::Evdev},
};

constexpr std::string_view DirectPrefix = "direct:";

constexpr unsigned LowestDirectAddress = 0x100;
constexpr unsigned HighestDirectAddress = 0xFFFC;  // the last register at 0xFFFE
constexpr unsigned DirectAddressStep = 4;

// "0x378", "0XD010", "0xd010": the data register's address, if valid.
std::optional<std::uint16_t> ParseDirectAddress(std::string_view text) {
    if (!text.starts_with("0x") && !text.starts_with("0X")) return std::nullopt;
    text.remove_prefix(2);
    unsigned address = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), address, 16);
    // from_chars stops at the first character that is no hexadecimal digit, so the end is checked
    // too: 0x378z stops at the z and is refused. No digits at all, or a number too large for
    // unsigned, sets error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // 0x37A is refused, as 890 leaves 2 when divided by 4; 0x378, which is 888, passes.
    if (address < LowestDirectAddress || address > HighestDirectAddress ||
        address % DirectAddressStep != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(address);
}

struct NamedKind {
    std::string_view name;
    PortKind kind;
    std::string_view source = {};
};

constexpr std::array NamedKinds{
    NamedKind{"auto", PortKind::Auto},
    NamedKind{"simulated", PortKind::Simulated},
    NamedKind{"ppdev", PortKind::Ppdev},
    NamedKind{"direct", PortKind::Direct},
    NamedKind{"keyboard", PortKind::Keyboard},
    NamedKind{"keyboard:x11", PortKind::Keyboard, "x11"},
    NamedKind{"keyboard:evdev", PortKind::Keyboard, "evdev"},
};

OpenedPort Simulated(std::string description = "simulated keyboard") {
    OpenedPort opened;
    auto port = std::make_unique<SimulatedKeyboardPort>();
    // Taken before the move below empties port; it stays valid only as long as the object that
    // opened.port then owns.
    opened.simulated = port.get();
    opened.port = std::move(port);
    opened.description = std::move(description);
    return opened;
}

OpenedPort Ppdev(const std::string& device, const PortChoice& choice, PortSyscalls& syscalls) {
    OpenedPort opened;
    opened.port = PpdevPort::Open(device, choice.settleMicroseconds, syscalls, opened.error);
    if (opened.port) opened.description = "ppdev " + device;
    return opened;
}

OpenedPort Direct(const PortChoice& choice, PortSyscalls& syscalls) {
    OpenedPort opened;
    opened.port = DirectPort::Open(choice.address, choice.settleMicroseconds, syscalls, opened.error);
    if (opened.port) opened.description = "direct I/O ports " + IoPortRange(choice.address);
    return opened;
}

}  // namespace

std::optional<PortChoice> ParsePortChoice(std::string_view value) {
    // A keyboard kind stores its source in device, empty for plain "keyboard"; the other names
    // store the default device, even where it goes unused.
    for (const NamedKind& named : NamedKinds)
        if (value == named.name)
            return PortChoice{named.kind, named.kind == PortKind::Keyboard ? std::string(named.source)
                                                                            : std::string(DefaultParportDevice)};
    // The size test refuses a bare prefix: "ppdev:" with nothing after it fits no branch and ends
    // at nullopt.
    for (const DevicePrefix& named : DevicePrefixes)
        if (value.starts_with(named.prefix) && value.size() > named.prefix.size())
            return PortChoice{named.kind, std::string(value.substr(named.prefix.size()))};
    if (value.starts_with(DirectPrefix)) {
        const auto address = ParseDirectAddress(value.substr(DirectPrefix.size()));
        if (address) return PortChoice{PortKind::Direct, DefaultParportDevice, *address};
    }
    return std::nullopt;
}

OpenedPort OpenChosenPort(const PortChoice& choice, PortSyscalls& syscalls) {
    switch (choice.kind) {
    case PortKind::Simulated:
        return Simulated();
    case PortKind::Ppdev:
        return Ppdev(choice.device, choice, syscalls);
    case PortKind::Direct:
        return Direct(choice, syscalls);
    case PortKind::Keyboard:
        return Simulated(choice.device.empty() ? "keyboard" : "keyboard:" + choice.device);
    case PortKind::Evdev:
        // The input device itself is read by its chord-key source.
        return Simulated("evdev " + choice.device);
    case PortKind::Auto:
        break;
    }
    // Auto tries the default device whatever choice.device says.
    OpenedPort opened = Ppdev(DefaultParportDevice, choice, syscalls);
    if (opened.port) return opened;
    OpenedPort fallback = Simulated();
    // A PC without a parallel port is the usual case, not worth a notice.
    fallback.noParallelPort =
        opened.error == PortOpenError(PortOpenStep::OpenDevice, DefaultParportDevice, ENOENT, syscalls);
    // A missing device is recognised by comparing the whole message with one built for ENOENT, so
    // both must be made from the same step and device. Another failure, such as EACCES, gives a
    // different text, which becomes the notice; the move has to follow the comparison.
    if (!fallback.noParallelPort) fallback.notice = std::move(opened.error);
    return fallback;
}

}  // namespace drev
