// The desktop check's probes against real sockets: a compositor of our own
// (libwayland-server), a socket nobody listens on, X display names that
// reach no server, and an X server of our own that resets when its last
// client leaves. Servers that refuse are in program_start_test.sh, against
// the program itself.
#include "app/desktop_probes.h"
#include "tests/typer/xsupport/xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A compositor that offers nothing but answers: enough for a round trip.
class StubCompositor {
public:
    explicit StubCompositor(const std::string& name) : display_(wl_display_create()) {
        listening_ = wl_display_add_socket(display_, name.c_str()) == 0;
        if (listening_) thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~StubCompositor() {
        if (listening_) {
            wl_display_terminate(display_);
            thread_.join();
        }
        wl_display_destroy(display_);
    }
    bool Listening() const { return listening_; }

private:
    wl_display* display_;
    bool listening_ = false;
    std::thread thread_;
};

// A socket file whose owner is gone: connecting to it is refused.
void LeaveDeadSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
}

class WaylandProbe : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/drev-wayland-probe-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_ = folder;
        setenv("XDG_RUNTIME_DIR", folder, 1);
        unsetenv("WAYLAND_SOCKET");
    }
    void TearDown() override { std::filesystem::remove_all(runtime_); }
    std::string runtime_;
};

TEST_F(WaylandProbe, ReachesACompositorThatAnswers) {
    StubCompositor compositor("stub-0");
    ASSERT_TRUE(compositor.Listening());
    setenv("WAYLAND_DISPLAY", "stub-0", 1);
    EXPECT_EQ(drev::ConnectToWayland(), std::nullopt);
}

TEST_F(WaylandProbe, TellsADeadSocketFromAMissingOne) {
    LeaveDeadSocket(runtime_ + "/dead-0");
    setenv("WAYLAND_DISPLAY", "dead-0", 1);
    EXPECT_EQ(drev::ConnectToWayland().value_or("(answered)"), std::strerror(ECONNREFUSED));
    setenv("WAYLAND_DISPLAY", "never-0", 1);
    EXPECT_EQ(drev::ConnectToWayland().value_or("(answered)"), std::strerror(ENOENT));
}

// A display number with neither a socket nor a lock file.
std::string FreeDisplay() {
    for (int number = 400 + getpid() % 400;; ++number)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return ":" + std::to_string(number);
}

TEST(XProbe, SaysWhyNoServerIsReached) {
    const std::string free = FreeDisplay();
    struct Case {
        std::string display;
        std::string why;
    };
    const Case cases[] = {
        {free, "no X server answers on DISPLAY " + free},
        {"unix" + free, "no X server answers on DISPLAY unix" + free},
        {"garbage", "DISPLAY is \"garbage\", not a display name such as :0 or host:0"},
        {":abc", "DISPLAY is \":abc\", not a display name such as :0 or host:0"},
        {":", "DISPLAY is \":\", not a display name such as :0 or host:0"},
    };
    for (const Case& c : cases) EXPECT_EQ(drev::ConnectToX(c.display).value_or("(answered)"), c.why) << c.display;
}

// The server numbers its clients by the lowest free slot; the resource ids
// it hands a client grow with the slot.
std::uint32_t ClientSlotOfANewConnection(const std::string& display, xcb_connection_t*& keep) {
    keep = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(keep)) return 0;
    return xcb_get_setup(keep)->resource_id_base;
}

// Were the probe's connection closed, the server would reset before Qt
// connects, and might refuse it meanwhile.
TEST(XProbe, KeepsItsConnectionUntilQtHasItsOwn) {
    // Xvfb as a bare X session is: no client but ours, and a reset
    // whenever the last client leaves.
    std::string error;
    const auto server = drev::test::XvfbServer::Start(error, {.resetWhenIdle = true});
    ASSERT_NE(server, nullptr) << error;
    const std::string& display = server->DisplayName();
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("XDG_SESSION_TYPE");
    drev::SystemDesktopProbes probes;
    ASSERT_EQ(drev::CheckDesktop(probes.Probes()).missing, std::nullopt);

    xcb_connection_t* qt = nullptr;       // stands for Qt's connection
    const std::uint32_t qtSlot = ClientSlotOfANewConnection(display, qt);
    probes.QtHasConnected();
    xcb_connection_t* later = nullptr;    // takes the slot the probe gave up
    const std::uint32_t laterSlot = ClientSlotOfANewConnection(display, later);
    EXPECT_NE(qtSlot, 0u) << "Qt's connection was refused";
    EXPECT_GT(qtSlot, laterSlot) << "the probe's connection was gone before Qt connected";
    xcb_disconnect(later);
    xcb_disconnect(qt);
}

TEST(QtPlatforms, AreReadFromTheInstalledPlugins) {
    const auto names = drev::QtPlatformNames();
    for (const char* name : {"xcb", "offscreen", "minimal"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
