// The requests the wayland backend makes of the compositor, behind a small
// interface: a virtual keyboard of the virtual-keyboard protocol
// (zwp_virtual_keyboard_manager_v1) on the compositor's first seat, or in
// tests anything that records the requests.
#pragma once

#include "platform/typer/wayland/client_buffers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {

class VirtualKeyboard {
public:
    virtual ~VirtualKeyboard() = default;

    // Each queues one request; nothing goes out before Flush().
    virtual void SendKeymap(const std::string& xkbText) = 0;
    virtual void SendKey(std::uint32_t key, bool pressed) = 0;  // a Linux key code
    // The modifiers held and the group (layout) in effect; nothing latched
    // or locked.
    virtual void SendModifiers(std::uint32_t depressed, std::uint32_t group) = 0;

    // Sends what is queued, waiting while the compositor is not reading.
    // Throws std::runtime_error, with one line saying what happened, when
    // the connection is lost or the compositor refused a request.
    virtual void Flush() = 0;
    // Flush(), then waits until the compositor has handled every request;
    // throws as Flush() does, and when the compositor has not answered
    // within 10 s.
    virtual void Sync() = 0;
    // Reads what the compositor has sent meanwhile, without waiting, so
    // that its messages never pile up; throws as Flush() does.
    virtual void ReadEvents() = 0;

    // Whether the seat had a keyboard before this one was made: if not,
    // applications learn of a keyboard only now and must ask for it, and
    // keys sent before they have it are lost.
    virtual bool SeatHadKeyboard() const = 0;

    // How much of the compositor's socket toward each other client that
    // client has not read yet (client_buffers.h); nullopt when that cannot
    // be known.
    virtual std::optional<std::vector<ClientBuffer>> ClientBuffers() = 0;
};

// Connects to the compositor named by WAYLAND_DISPLAY and makes a virtual
// keyboard on its first seat. nullptr and one line saying what is wrong
// and which typers remain when there is no Wayland display or the
// compositor does not offer the protocol.
std::unique_ptr<VirtualKeyboard> OpenWaylandVirtualKeyboard(std::string& error);

}  // namespace drev
