// The compositor's sockets toward its clients as the kernel reports them,
// on a server of plain Unix sockets standing in for the compositor: a
// client that reads nothing shows its socket filling, one that reads shows
// it empty, and the asking client's own connection is left out.
#include "platform/typer/wayland/client_buffers.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace drev {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::uint64_t Inode(int fd) {
    struct stat status {};
    fstat(fd, &status);
    return status.st_ino;
}

// A listening socket in a folder of its own, removed at the end.
class Server {
public:
    Server() {
        char folder[] = "/tmp/drev-client-buffers-XXXXXX";
        folder_ = mkdtemp(folder);
        address_.sun_family = AF_UNIX;
        const std::string path = folder_ + "/wayland-test";
        path.copy(address_.sun_path, sizeof address_.sun_path - 1);
        bind(listener_.get(), reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        listen(listener_.get(), 4);
    }
    ~Server() { std::filesystem::remove_all(folder_); }
    // A client's end, and the server's end it was accepted as.
    std::pair<int, int> Connect() {
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        const int accepted = accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return {client, accepted};
    }

private:
    std::string folder_;
    sockaddr_un address_{};
    Fd listener_{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
};

const ClientBuffer* Find(const std::vector<ClientBuffer>& buffers, int serversEnd) {
    const auto it = std::find_if(buffers.begin(), buffers.end(),
                                 [&](const ClientBuffer& buffer) { return buffer.socket == Inode(serversEnd); });
    return it != buffers.end() ? &*it : nullptr;
}

TEST(CompositorClientBuffers, ShowHowMuchEachOtherClientHasNotRead) {
    Server server;
    const auto [ownFd, ownServerFd] = server.Connect();
    const auto [slowFd, slowServerFd] = server.Connect();
    const auto [quickFd, quickServerFd] = server.Connect();
    const Fd own(ownFd), ownServer(ownServerFd), slow(slowFd), slowServer(slowServerFd), quick(quickFd),
        quickServer(quickServerFd);
    ASSERT_GE(quickServer.get(), 0);
    // An unrelated connection, not through this server, is not its client.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const Fd pairA(pair[0]), pairB(pair[1]);

    // Events in small writes, as a compositor sends them: the slow client
    // reads none, the quick one all.
    const std::string event(48, 'k');
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(write(slowServer.get(), event.data(), event.size()), static_cast<ssize_t>(event.size()));
        ASSERT_EQ(write(quickServer.get(), event.data(), event.size()), static_cast<ssize_t>(event.size()));
        ASSERT_EQ(write(pairA.get(), event.data(), event.size()), static_cast<ssize_t>(event.size()));
    }
    std::string sink(64 * event.size(), '\0');
    ASSERT_EQ(read(quick.get(), sink.data(), sink.size()), static_cast<ssize_t>(sink.size()));

    const auto buffers = CompositorClientBuffers(own.get());
    ASSERT_TRUE(buffers.has_value()) << "the kernel does not tell of Unix sockets (sock_diag)";
    EXPECT_EQ(buffers->size(), 2u);
    EXPECT_EQ(Find(*buffers, ownServer.get()), nullptr) << "the asking client's own connection";
    const ClientBuffer* slowBuffer = Find(*buffers, slowServer.get());
    const ClientBuffer* quickBuffer = Find(*buffers, quickServer.get());
    ASSERT_NE(slowBuffer, nullptr);
    ASSERT_NE(quickBuffer, nullptr);
    EXPECT_GT(slowBuffer->fill, 0.01);
    EXPECT_LT(slowBuffer->fill, 1.0);
    EXPECT_EQ(quickBuffer->fill, 0.0);

    // Until the slow one fills its socket.
    while (write(slowServer.get(), event.data(), event.size()) > 0) {
    }
    const auto full = CompositorClientBuffers(own.get());
    ASSERT_TRUE(full.has_value());
    ASSERT_NE(Find(*full, slowServer.get()), nullptr);
    EXPECT_GE(Find(*full, slowServer.get())->fill, 0.9);
}

// A client in a network namespace of its own sees its own connection and
// no other: it must not take that for a server whose clients read all.
TEST(CompositorClientBuffers, NoneFromANetworkNamespaceOfItsOwn) {
    Server server;
    const auto [otherFd, otherServerFd] = server.Connect();
    const Fd other(otherFd), otherServer(otherServerFd);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(2);
        const auto [ownFd, ownServerFd] = server.Connect();
        _exit(CompositorClientBuffers(ownFd).has_value() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no network namespace can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the clients were said to be seen";
}

TEST(CompositorClientBuffers, NoneForWhatIsNotAConnectionToAServer) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const Fd a(pair[0]), b(pair[1]);
    EXPECT_FALSE(CompositorClientBuffers(a.get()).has_value());
    EXPECT_FALSE(CompositorClientBuffers(-1).has_value());
}

}  // namespace
}  // namespace drev
