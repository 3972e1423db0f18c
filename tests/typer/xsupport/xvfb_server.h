// A private X server for tests: Xvfb on a display number nobody uses.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace drev::test {

class XvfbServer {
public:
    // Starts Xvfb and waits until it accepts connections; nullptr and a
    // message when it cannot.
    static std::unique_ptr<XvfbServer> Start(std::string& error);
    ~XvfbServer();

    const std::string& DisplayName() const { return displayName_; }

private:
    XvfbServer(pid_t pid, std::string displayName, std::string runtimeDir)
        : pid_(pid), displayName_(std::move(displayName)), runtimeDir_(std::move(runtimeDir)) {}
    pid_t pid_;
    std::string displayName_;
    std::string runtimeDir_;  // the private XDG_RUNTIME_DIR, removed at the end
};

}  // namespace drev::test
