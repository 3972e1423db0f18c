#include "port_choice.h"

#include "direct_port.h"

#include <array>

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
    opened.simulated = port.get();
    opened.port = std::move(port);
    opened.description = std::move(description);
    return opened;
}

OpenedPort Ppdev(const std::string& device, PortSyscalls& syscalls) {
    OpenedPort opened;
    opened.port = PpdevPort::Open(device, syscalls, opened.error);
    if (opened.port) opened.description = "ppdev " + device;
    return opened;
}

OpenedPort Direct(PortSyscalls& syscalls) {
    OpenedPort opened;
    opened.port = DirectPort::Open(syscalls, opened.error);
    if (opened.port) opened.description = std::string("direct I/O ports ") + DirectPortRange;
    return opened;
}

}  // namespace

std::optional<PortChoice> ParsePortChoice(std::string_view value) {
    for (const NamedKind& named : NamedKinds)
        if (value == named.name)
            return PortChoice{named.kind, named.kind == PortKind::Keyboard ? std::string(named.source)
                                                                            : std::string(DefaultParportDevice)};
    for (const DevicePrefix& named : DevicePrefixes)
        if (value.starts_with(named.prefix) && value.size() > named.prefix.size())
            return PortChoice{named.kind, std::string(value.substr(named.prefix.size()))};
    return std::nullopt;
}

OpenedPort OpenChosenPort(const PortChoice& choice, PortSyscalls& syscalls) {
    switch (choice.kind) {
    case PortKind::Simulated:
        return Simulated();
    case PortKind::Ppdev:
        return Ppdev(choice.device, syscalls);
    case PortKind::Direct:
        return Direct(syscalls);
    case PortKind::Keyboard:
        return Simulated(choice.device.empty() ? "keyboard" : "keyboard:" + choice.device);
    case PortKind::Evdev:
        // The input device itself is read by its chord-key source.
        return Simulated("evdev " + choice.device);
    case PortKind::Auto:
        break;
    }
    OpenedPort opened = Ppdev(DefaultParportDevice, syscalls);
    if (opened.port) return opened;
    OpenedPort fallback = Simulated();
    fallback.notice = std::move(opened.error);
    return fallback;
}

}  // namespace drev
