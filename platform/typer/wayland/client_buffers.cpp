#include "platform/typer/wayland/client_buffers.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

namespace drev {
namespace {

// What one dump says of one Unix socket.
struct UnixSocket {
    bool listening = false;
    std::uint32_t peer = 0;
    std::string name;  // the address it was bound to or accepted on; empty for a client's end
    std::uint32_t sent = 0, sendBuffer = 0;  // bytes of its send buffer taken, and the buffer's size
};

class NetlinkSocket {
public:
    NetlinkSocket() : fd_(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~NetlinkSocket() {
        if (fd_ >= 0) close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void ReadAttributes(const unix_diag_msg& message, std::size_t length, UnixSocket& out) {
    const auto* attribute = reinterpret_cast<const rtattr*>(&message + 1);
    auto left = static_cast<unsigned int>(length - NLMSG_ALIGN(sizeof message));
    for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const std::size_t size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == UNIX_DIAG_PEER && size >= sizeof(std::uint32_t)) {
            std::memcpy(&out.peer, data, sizeof out.peer);
        } else if (attribute->rta_type == UNIX_DIAG_NAME) {
            out.name.assign(data, size);
        } else if (attribute->rta_type == UNIX_DIAG_MEMINFO && size >= SK_MEMINFO_SNDBUF * 4 + 4) {
            std::memcpy(&out.sent, data + SK_MEMINFO_WMEM_ALLOC * 4, 4);
            std::memcpy(&out.sendBuffer, data + SK_MEMINFO_SNDBUF * 4, 4);
        }
    }
}

// Every connected or listening Unix socket of this network namespace, by
// inode; false when the kernel does not answer.
bool DumpUnixSockets(std::map<std::uint32_t, UnixSocket>& sockets) {
    NetlinkSocket netlink;
    if (netlink.fd() < 0) return false;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_UNIX;
    query.request.udiag_states = (1u << TCP_ESTABLISHED) | (1u << TCP_LISTEN);
    query.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER | UDIAG_SHOW_MEMINFO;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(netlink.fd(), &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;
    alignas(nlmsghdr) static thread_local char buffer[32768];
    while (true) {
        const ssize_t got = recv(netlink.fd(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        auto left = static_cast<unsigned int>(got);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE) return true;
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) continue;
            const auto& message = *static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
            UnixSocket& socket = sockets[message.udiag_ino];
            socket.listening = message.udiag_state == TCP_LISTEN;
            ReadAttributes(message, header->nlmsg_len - NLMSG_LENGTH(0), socket);
        }
    }
}

}  // namespace

std::optional<std::vector<ClientBuffer>> CompositorClientBuffers(int connection) {
    struct stat own {};
    if (fstat(connection, &own) != 0) return std::nullopt;
    std::map<std::uint32_t, UnixSocket> sockets;
    if (!DumpUnixSockets(sockets)) return std::nullopt;
    const auto ours = sockets.find(static_cast<std::uint32_t>(own.st_ino));
    if (ours == sockets.end()) return std::nullopt;
    const auto compositorsEnd = sockets.find(ours->second.peer);
    if (compositorsEnd == sockets.end() || compositorsEnd->second.name.empty()) return std::nullopt;
    const std::string& name = compositorsEnd->second.name;
    // The kernel puts the compositor's end of each connection in the
    // network namespace of the client that connected: in a namespace of
    // its own (a sandbox without network) this one would see its own
    // connection and no other client, as if none had anything unread. The
    // socket the compositor listens on is in the compositor's.
    if (std::none_of(sockets.begin(), sockets.end(),
                     [&](const auto& entry) { return entry.second.listening && entry.second.name == name; }))
        return std::nullopt;
    // The compositor's ends of all its connections carry the name of the
    // socket it listens on; their peers are its clients.
    std::vector<ClientBuffer> buffers;
    for (const auto& [inode, socket] : sockets)
        if (!socket.listening && inode != compositorsEnd->first && socket.name == name && socket.sendBuffer != 0)
            buffers.push_back({inode, static_cast<double>(socket.sent) / socket.sendBuffer});
    return buffers;
}

}  // namespace drev
