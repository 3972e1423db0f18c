// A D-Bus daemon of a test's own, in a folder of its own, standing in for
// the session or the system bus: the variable that names that bus points
// at it for as long as it runs. Stand-in services (tests/*/usupport) are
// started on its address.
#pragma once

#include "tests/support/child_process.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace drev::testing {

class PrivateBus {
public:
    // `variable`: DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS.
    explicit PrivateBus(const char* variable) : variable_(variable) {
        char name[] = "/tmp/drev-bus-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        directory_ = name;
        daemon_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                 "--address=unix:path=" + (directory_ / "bus").string(),
                                                 "--print-address=1"},
                        true);
        address_ = daemon_->FirstLine();
        if (!address_.empty()) setenv(variable_, address_.c_str(), 1);
    }
    ~PrivateBus() {
        daemon_.reset();
        unsetenv(variable_);
        if (!directory_.empty()) std::filesystem::remove_all(directory_);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& Address() const { return address_; }
    const std::filesystem::path& Folder() const { return directory_; }

private:
    const char* variable_;
    std::filesystem::path directory_;
    std::optional<Child> daemon_;
    std::string address_;
};

}  // namespace drev::testing
