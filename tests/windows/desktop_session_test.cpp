// The check for a desktop session that runs before Qt starts.
#include "desktop_session.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

using drev::MissingDesktop;

namespace {

struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool serverAnswers;         // on the local X socket
    const char* missing;        // part of the reason, or nullptr when fine
    const char* probedSocket;   // the socket the check must try, or nullptr
};

const Case Cases[] = {
    {"nothing set", {}, false, "neither DISPLAY nor WAYLAND_DISPLAY is set", nullptr},
    {"empty DISPLAY", {{"DISPLAY", ""}}, false, "neither DISPLAY nor WAYLAND_DISPLAY", nullptr},
    {"local X server answers", {{"DISPLAY", ":3"}}, true, nullptr, "/tmp/.X11-unix/X3"},
    {"screen number", {{"DISPLAY", ":12.0"}}, true, nullptr, "/tmp/.X11-unix/X12"},
    {"unix: prefix", {{"DISPLAY", "unix:4"}}, true, nullptr, "/tmp/.X11-unix/X4"},
    {"local X server gone", {{"DISPLAY", ":7"}}, false, "no X server answers on DISPLAY :7", "/tmp/.X11-unix/X7"},
    {"remote display left to Qt", {{"DISPLAY", "far.example:0"}}, false, nullptr, nullptr},
    {"wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, nullptr, nullptr},
    {"wayland beside a dead X", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":7"}}, false, nullptr, nullptr},
    {"offscreen by name", {{"QT_QPA_PLATFORM", "offscreen"}}, false, nullptr, nullptr},
    {"xcb by name still needs X", {{"QT_QPA_PLATFORM", "xcb"}}, false, "neither DISPLAY", nullptr},
};

}  // namespace

TEST(DesktopSession, TellsWhatIsMissing)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        std::string probed;
        const auto missing = MissingDesktop(
            [&](const char* name) -> const char* {
                const auto it = c.environment.find(name);
                return it == c.environment.end() ? nullptr : it->second.c_str();
            },
            [&](const std::string& path) {
                probed = path;
                return c.serverAnswers;
            });
        if (c.missing == nullptr)
            EXPECT_FALSE(missing.has_value()) << *missing;
        else
            EXPECT_NE(missing.value_or("").find(c.missing), std::string::npos) << missing.value_or("(nothing)");
        EXPECT_EQ(probed, c.probedSocket ? c.probedSocket : "");
    }
}

TEST(DesktopSession, ProbesARealSocket)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("drev-desktop-test-" + std::to_string(getpid()));
    EXPECT_FALSE(drev::CanConnectToUnixSocket(path.string()));

    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(server, 1), 0);
    EXPECT_TRUE(drev::CanConnectToUnixSocket(path.string()));
    close(server);
    std::filesystem::remove(path);
}
