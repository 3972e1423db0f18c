// Small helpers for tests that run other programs on a private X server.
#pragma once

#include "tests/support/wait_for.h"
#include "tests/support/read_file.h"

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace drev::test {

// Starts a program found on PATH with `env` added to the environment;
// -1 when it cannot start. With quiet, its standard error goes nowhere.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, bool quiet = false);
// The same in a process group of its own, as a shell starts a job: a stop
// signal then stops it even where the test's own group is orphaned (the
// kernel ignores stop signals in an orphaned group).
pid_t SpawnAsJob(std::vector<std::string> args, std::vector<std::string> env);

// Runs a program to its end; its exit status, or -1.
int Run(std::vector<std::string> args, std::vector<std::string> env, bool quiet = false);

// Ends a program started with Spawn: waits `grace` for it to end, then
// sends SIGTERM.
void Stop(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(0));

// Kills a child that is still running when this goes out of scope, so
// that a failed test leaves no program behind.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid = -1) : pid_(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t Pid() const { return pid_; }
    // Sends the signal and waits for the end; the wait status.
    int Signal(int signal);

private:
    pid_t pid_;
};

// The viewable top-level window with this title, 0 if there is none.
Window FindWindowNamed(Display* display, const std::string& name);

// The key-string (UTF-8) that types `text`: its reserved characters
// braced, "{+}" for "+".
std::string BracedText(const std::string& text);

// A new folder under /tmp, removed with this object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace drev::test
