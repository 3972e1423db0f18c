// drev-type and drev-keyboard facing a display server that accepts the
// connection and never answers, and an X server that ends under them: one
// line each, status 1, and never a hang.
// Google Test first: the X headers define names such as None.
#include <gtest/gtest.h>

#include "tests/typer/xsupport/key_recorder.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace drev::test {
namespace {

using namespace std::chrono_literals;

// A socket that accepts connections (the kernel's backlog does) and never
// answers.
class SilentSocket {
public:
    explicit SilentSocket(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
    }
    ~SilentSocket() {
        close(fd_);
        std::filesystem::remove(path_);
    }
    bool Listening() const { return listening_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool listening_ = false;
};

// An X display number whose socket and lock nobody has.
int FreeDisplayNumber() {
    std::filesystem::create_directories("/tmp/.X11-unix");
    for (int n = 4200; n < 4400; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::vector<std::string> lines;  // of standard error
};

pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int errFd) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, errFd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Reads standard error to its end (at most `limit`, then the program is
// killed) and waits for the program.
Outcome Finish(pid_t pid, int errFd, std::chrono::milliseconds limit = 30s) {
    Outcome run;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd readable{errFd, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "still running after " << limit.count() << " ms: it hangs";
            break;
        }
        char buffer[4096];
        const ssize_t n = read(errFd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        // Start-up lines that say nothing of the fault.
        if (!line.starts_with("drev-keyboard: port: ") && !line.starts_with("QStandardPaths:") &&
            !line.starts_with("drev-keyboard: tick ") && !line.starts_with("drev-keyboard: notice: no tray"))
            run.lines.push_back(line);
    }
    return run;
}

Outcome RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    int err[2];
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Start(arguments, environment, err[1]);
    close(err[1]);
    return Finish(pid, err[0]);
}

TEST(SilentDisplay, EachProgramGivesUpWithOneLine) {
    const int number = FreeDisplayNumber();
    ASSERT_GE(number, 0);
    const std::string display = ":" + std::to_string(number);
    SilentSocket x("/tmp/.X11-unix/X" + std::to_string(number));
    TemporaryFolder folder;
    const std::string waylandPath = (folder.Path() / "wayland-silent").string();
    SilentSocket wayland(waylandPath);
    ASSERT_TRUE(x.Listening() && wayland.Listening());
    // A home of its own: without one the program would say so first.
    const std::vector<std::string> base{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=" + folder.Path().string(),
                                        "HOME=" + folder.Path().string()};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string line;  // the start of the one line
    };
    const Case cases[] = {
        {"drev-type, X", {DREV_TYPE, "--backend", "xtest", "a"}, {"DISPLAY=" + display},
         "drev-type: the X display \"" + display + "\" accepts the connection but does not answer (waited 5 s)"},
        {"drev-type, Wayland", {DREV_TYPE, "--backend", "wayland", "a"}, {"WAYLAND_DISPLAY=" + waylandPath},
         "drev-type: the Wayland display \"" + waylandPath + "\" accepts the connection but does not answer"},
#ifdef DREV_KEYBOARD
        {"drev-keyboard, X", {DREV_KEYBOARD}, {"DISPLAY=" + display, "XDG_SESSION_TYPE=x11"},
         "drev-keyboard: needs a desktop session (X11 or Wayland): the X server on DISPLAY " + display +
             " accepts the connection but does not answer"},
        {"drev-keyboard, Wayland", {DREV_KEYBOARD}, {"WAYLAND_DISPLAY=" + waylandPath, "XDG_SESSION_TYPE=wayland"},
         "drev-keyboard: needs a desktop session (X11 or Wayland): "},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> environment = base;
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const Outcome run = RunProgram(c.arguments, environment);
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.lines.size(), 1u) << ::testing::PrintToString(run.lines);
        EXPECT_EQ(run.lines[0].rfind(c.line, 0), 0u) << run.lines[0];
        EXPECT_NE(run.lines[0].find("does not answer"), std::string::npos) << run.lines[0];
    }
}

// drev-type typing a long key-string when its X server ends: one line
// naming the display instead of Xlib's, status 1.
TEST(XServerEnds, UnderDrevTypeIsOneLine) {
    std::string error;
    auto server = XvfbServer::Start(error);
    ASSERT_TRUE(server) << error;
    auto recorder = KeyRecorder::Start(server->DisplayName(), error);
    ASSERT_TRUE(recorder) << error;
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Start({DREV_TYPE, "--backend", "xtest", std::string(20000, 'a')},
                            {"DISPLAY=" + server->DisplayName(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"}, err[1]);
    close(err[1]);
    recorder->WaitUntil([](const KeyRecorder::Events& events) { return !events.empty(); });
    recorder.reset();  // typing has begun; this test's own connection goes before the server
    kill(server->Pid(), SIGKILL);
    const Outcome run = Finish(pid, err[0]);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, std::vector<std::string>{"drev-type: lost the connection to the X display \"" +
                                                  server->DisplayName() + "\": its X server has ended"});
}

#ifdef DREV_KEYBOARD
// drev-keyboard when its X server ends: taking the keys of the session
// (its own X connections find it), or with the practice keyboard (Qt's).
TEST(XServerEnds, UnderDrevKeyboardIsOneLine) {
  for (const char* port : {"keyboard:x11", "simulated"}) {
    SCOPED_TRACE(port);
    std::string error;
    auto server = XvfbServer::Start(error);
    ASSERT_TRUE(server) << error;
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Start({DREV_KEYBOARD, "--port", port},
                            {"DISPLAY=" + server->DisplayName(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                             "QT_QPA_PLATFORM=xcb", "XDG_SESSION_TYPE=x11", "DREV_REPORT_TICKS=1",
                             "XDG_RUNTIME_DIR=" + std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp")},
                            err[1]);
    close(err[1]);
    // Running once it has ticked.
    std::string seen;
    pollfd readable{err[0], POLLIN, 0};
    while ((seen.find("drev-keyboard: tick 1 ") == std::string::npos || !seen.ends_with("\n")) &&
           poll(&readable, 1, 10000) == 1) {
        char c = 0;
        if (read(err[0], &c, 1) != 1) break;
        seen += c;
    }
    ASSERT_NE(seen.find("drev-keyboard: tick 1 "), std::string::npos) << seen;
    kill(server->Pid(), SIGKILL);
    const Outcome run = Finish(pid, err[0]);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, std::vector<std::string>{"drev-keyboard: lost the connection to the X display \"" +
                                                  server->DisplayName() + "\": its X server has ended"});
  }
}
#endif

}  // namespace
}  // namespace drev::test
