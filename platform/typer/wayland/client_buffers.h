// How full the compositor's sockets toward its other clients are, as the
// kernel reports them (the sock_diag netlink interface, which `ss -x`
// reads too, and which any user may ask).
//
// The compositor writes each key event into the socket of the focused
// application; one that reads more slowly than keys come lets that socket
// fill, and when it is full the compositor cuts the application off. No
// Wayland message tells a client how far another has read, but the
// kernel tells how much of each socket's send buffer is taken by what its
// reader has not read yet.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace drev {

struct ClientBuffer {
    std::uint64_t socket = 0;  // the compositor's end, by inode: the same client in each reading
    double fill = 0;           // the share of its send buffer the client has not read yet, 0 to 1
};

// The compositor's end of every connection it accepted on the socket
// `connection` (this client's own connected socket) reached it through,
// but this one's; nullopt when the kernel does not tell (no sock_diag for
// Unix sockets, or the compositor in another network namespace). A client
// in a network namespace of its own (a sandboxed application without
// network) is not among them.
std::optional<std::vector<ClientBuffer>> CompositorClientBuffers(int connection);

}  // namespace drev
