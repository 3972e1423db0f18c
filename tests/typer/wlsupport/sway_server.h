// A private Wayland compositor for tests: headless sway, with no input
// devices and, unless asked for, no XWayland, in a runtime folder of its
// own, so that tests can run side by side.
//
// sway refuses to run as root. When the tests run as root, sway and the
// programs started with SpawnAsCompositorUser() (foot, swaymsg) run as the
// unprivileged user "nobody"; the programs under test may run as the test
// itself, through ClientEnvironment(), which names the socket by its full
// path.
#pragma once

#include "tests/support/wait_for.h"
#include "tests/support/read_file.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace drev::test {

class SwayServer {
public:
    // Starts sway and waits until it answers on its socket and its control
    // socket; nullptr and a message when it cannot.
    // With `xwayland`, sway starts XWayland when the first X client comes
    // (SpawnXClient).
    static std::unique_ptr<SwayServer> Start(std::string& error, bool xwayland = false);
    // Ends every program started through it, then sway, and removes the
    // runtime folder.
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // The runtime folder, which the compositor's user owns: its programs
    // may write their files here.
    const std::string& Folder() const { return folder_; }
    pid_t Pid() const { return pid_; }

    // Environment entries for a Wayland client of this compositor:
    // WAYLAND_DISPLAY (a full path), a private XDG_RUNTIME_DIR, PATH,
    // LC_ALL=C.UTF-8, and no DISPLAY.
    std::vector<std::string> ClientEnvironment() const;

    // Starts a program as the compositor's user with the compositor's
    // environment (its runtime folder, SWAYSOCK) and `extra` entries, which
    // replace those of the same name; its output goes to a log file in
    // Folder(). Returns the process id, or -1.
    pid_t SpawnAsCompositorUser(const std::vector<std::string>& argv,
                                const std::vector<std::string>& extra = {});
    // Starts a program as this process's user with the client environment
    // and `extra` entries, its output to `log` (a path; empty: /dev/null).
    // The server ends what it started when it stops.
    pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {},
                const std::string& log = {});

    // Starts a shell command through sway, as X clients of its XWayland
    // must be (only sway knows the display); it runs as the compositor's
    // user and ends with the compositor. False when sway refused.
    bool SpawnXClient(const std::string& shellCommand);

    // swaymsg with these arguments: its standard output, and false when
    // it failed.
    bool Message(const std::vector<std::string>& arguments, std::string& output) const;

    // Ends the compositor at once, as a crash would.
    void Kill();

    // The Wayland socket's full path.
    const std::string& Socket() const { return socket_; }

private:
    SwayServer() = default;
    pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& log, bool asCompositorUser);
    std::vector<std::string> CompositorUserEnvironment() const;

    pid_t pid_ = -1;
    std::string folder_;         // XDG_RUNTIME_DIR of the compositor's user
    std::string clientRuntime_;  // XDG_RUNTIME_DIR of clients run as this process's user
    std::string socket_;         // the Wayland socket, full path
    std::string controlSocket_;  // sway's IPC socket
    std::vector<pid_t> spawned_;
};

// A terminal (foot) on the server whose shell copies its raw input, byte
// for byte, to the file `out`; waits until the shell reads. -1 when it
// did not start.
pid_t StartRawTerminal(SwayServer& server, const std::string& out);
// The same with xterm under XWayland; false when it did not start.
bool StartRawXterm(SwayServer& server, const std::string& out);

// Ends a process started by the server, with the process group it leads,
// and collects it: SIGTERM, then SIGKILL after `grace`. A process already
// collected is left alone. Returns the wait status.
int StopProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

}  // namespace drev::test
