// A private X server for tests: Xvfb on a display number nobody uses.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace drev::test {

struct XvfbOptions {
    // As a bare X session does: the server resets whenever its last client
    // leaves. Tests that type want one state throughout.
    bool resetWhenIdle = false;
};

class XvfbServer {
public:
    // Starts Xvfb and returns once it accepts connections; nullptr and a
    // message when it cannot. Sets a private XDG_RUNTIME_DIR for this
    // process and what it starts.
    static std::unique_ptr<XvfbServer> Start(std::string& error, XvfbOptions options = {});
    ~XvfbServer();

    const std::string& DisplayName() const { return displayName_; }
    pid_t Pid() const { return pid_; }  // to end the server under a client

private:
    XvfbServer(pid_t pid, std::string displayName, std::string runtimeDir)
        : pid_(pid), displayName_(std::move(displayName)), runtimeDir_(std::move(runtimeDir)) {}
    pid_t pid_;
    std::string displayName_;
    std::string runtimeDir_;  // the private XDG_RUNTIME_DIR, removed at the end
};

}  // namespace drev::test
