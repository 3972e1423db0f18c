#include "xvfb_server.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace drev::test {
namespace {

bool DisplayLooksFree(int number) {
    namespace fs = std::filesystem;
    std::error_code ec;
    return !fs::exists("/tmp/.X11-unix/X" + std::to_string(number), ec) &&
           !fs::exists("/tmp/.X" + std::to_string(number) + "-lock", ec);
}

pid_t Spawn(const std::string& display) {
    pid_t pid = fork();
    if (pid == 0) {
        // -noreset: without it the server resets its keymap and costs a
        // start-up whenever the last client leaves.
        execlp("Xvfb", "Xvfb", display.c_str(), "-noreset", "-nolisten", "tcp",
               "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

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

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string& error) {
    using namespace std::chrono;
    XInitThreads();  // the recorder reads its connection on its own thread
    std::string runtimeDir = UsePrivateRuntimeDir();
    // Spread parallel test programs over different numbers.
    int first = 100 + static_cast<int>(getpid() % 400);
    for (int attempt = 0; attempt < 40; ++attempt) {
        int number = first + attempt;
        if (!DisplayLooksFree(number)) continue;
        std::string name = ":" + std::to_string(number);
        pid_t pid = Spawn(name);
        if (pid < 0) break;
        auto deadline = steady_clock::now() + seconds(15);
        while (steady_clock::now() < deadline) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // lost the race for this number
            if (Display* probe = XOpenDisplay(name.c_str())) {
                XCloseDisplay(probe);
                return std::unique_ptr<XvfbServer>(new XvfbServer(pid, name, runtimeDir));
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        if (waitpid(pid, nullptr, WNOHANG) == 0) Stop(pid);
    }
    if (!runtimeDir.empty()) std::filesystem::remove_all(runtimeDir);
    error = "could not start Xvfb on a free display (is the xvfb package installed?)";
    return nullptr;
}

XvfbServer::~XvfbServer() {
    Stop(pid_);
    std::error_code ignored;
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
}

}  // namespace drev::test
