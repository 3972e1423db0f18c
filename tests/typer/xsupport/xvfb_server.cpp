#include "tests/typer/xsupport/xvfb_server.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace drev::test {
namespace {

using namespace std::chrono_literals;

// Generous: a loaded machine may take seconds to start a server.
constexpr auto StartPatience = 30s;

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Nothing the tests start may touch the session's runtime folder.
std::string UsePrivateRuntimeDir() {
    char folder[] = "/tmp/drev-xtest-XXXXXX";
    if (!mkdtemp(folder)) return {};
    setenv("XDG_RUNTIME_DIR", folder, 1);
    return folder;
}

// Starts Xvfb on a display number it finds free itself and returns the
// number once the server listens, or -1. A number chosen here could be
// taken by another server between the check and the start, and a test
// would then type into the other one's windows; the server chooses where
// it binds its sockets, so servers started side by side never share one.
int StartOnFreeNumber(const XvfbOptions& options, pid_t& pid) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const std::string fd = std::to_string(ready[1]);
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                                     "-screen", "0", "1024x768x24"};
    // -noreset: without it the server resets its keymap and costs a
    // start-up whenever the last client leaves.
    if (!options.resetWhenIdle) argv.push_back("-noreset");
    if (!options.withoutExtension.empty()) argv.insert(argv.end(), {"-extension", options.withoutExtension.c_str()});
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, ready[0]);
    if (posix_spawnp(&pid, "Xvfb", &files, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    close(ready[1]);
    // The server writes its number once it listens; a server that could
    // not start closes the pipe without a word.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + StartPatience;
    while (pid > 0 && said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{ready[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        char buffer[16];
        const ssize_t n = polled == 1 ? read(ready[0], buffer, sizeof buffer) : 0;
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (said.find('\n') == std::string::npos) {
        if (pid > 0) Stop(pid);
        pid = -1;
        return -1;
    }
    return std::atoi(said.c_str());
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string& error, XvfbOptions options) {
    XInitThreads();  // the recorder reads its connection on its own thread
    std::string runtimeDir = UsePrivateRuntimeDir();
    for (int attempt = 0; attempt < 3; ++attempt) {
        pid_t pid = -1;
        const int number = StartOnFreeNumber(options, pid);
        if (number < 0) continue;
        return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + std::to_string(number), runtimeDir));
    }
    if (!runtimeDir.empty()) std::filesystem::remove_all(runtimeDir);
    error = "could not start Xvfb (is the xvfb package installed?)";
    return nullptr;
}

XvfbServer::~XvfbServer() {
    Stop(pid_);
    std::error_code ignored;
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
}

}  // namespace drev::test
