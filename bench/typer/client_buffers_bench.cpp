// What one look at the compositor's sockets costs the wayland typer, which
// looks every 32 key events of a long text: CompositorClientBuffers() on a
// stand-in server of plain Unix sockets with 8 and 128 clients, beside
// whatever other sockets the machine has.
#include "platform/typer/wayland/client_buffers.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void LookAtTheClients(benchmark::State& state) {
    char folder[] = "/tmp/drev-client-buffers-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no folder");
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (std::string(folder) + "/wayland-bench").copy(address.sun_path, sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 256);
    std::vector<int> fds;
    for (long i = 0; i < state.range(0); ++i) {
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fds.push_back(client);
        fds.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    }
    for (auto _ : state) {
        auto buffers = drev::CompositorClientBuffers(fds.front());
        if (!buffers) {
            state.SkipWithError("the kernel does not tell of Unix sockets");
            break;
        }
        benchmark::DoNotOptimize(buffers);
    }
    for (const int fd : fds) close(fd);
    close(listener);
    std::filesystem::remove_all(folder);
}
BENCHMARK(LookAtTheClients)->Arg(8)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
