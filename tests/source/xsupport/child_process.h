// A program a test starts beside itself: on a private display, its output
// into a file, ended (SIGTERM, then waited for) when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev::test {

class ChildProcess {
public:
    // argv[0] is looked up in PATH. environment: "NAME=value" entries that
    // replace or add to the test's own; "NAME=" with nothing after it
    // removes NAME. Standard output and error go to outputPath (or nowhere).
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment,
                                               const std::string& outputPath = "/dev/null");
    ~ChildProcess();

    void Signal(int signal);
    // The exit status, or 128 + the signal that ended it; nothing if it
    // is still running after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    bool Running();

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    std::optional<int> status_;
};

}  // namespace drev::test
