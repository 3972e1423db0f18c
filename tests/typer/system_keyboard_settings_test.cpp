// The real settings reader against real stores: GNOME's input sources in
// GIO's keyfile backend under a private XDG_CONFIG_HOME, and a stand-in
// localed (usupport/fake_localed.py) on a private D-Bus daemon named as
// the system bus.
#include "platform/typer/layout/system_keyboard_settings.h"

#include <gio/gio.h>
#include "tests/support/child_process.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace drev {
namespace {

using testing::Child;

std::filesystem::path PrivateDirectory() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char name[] = "/tmp/drev-settings-XXXXXX";
    return mkdtemp(name);
}

TEST(SystemKeyboardSettings, ReadsGnomeInputSourcesFromGSettings) {
    const std::filesystem::path config = PrivateDirectory();
    std::filesystem::create_directories(config / "glib-2.0/settings");
    std::ofstream(config / "glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/input-sources]\n"
           "sources=[('xkb', 'us'), ('ibus', 'anthy'), ('xkb', 'de+nodeadkeys')]\n"
           "mru-sources=[('xkb', 'de+nodeadkeys')]\n"
           "xkb-options=['compose:ralt', 'caps:escape']\n";
    // Both variables must be set before the first use of GSettings, because GIO picks its default
    // backend once per process.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::optional<GnomeInputSources> gnome = SystemKeyboardSettings().GnomeInputSettings();
    ASSERT_TRUE(gnome) << "GNOME's schema org.gnome.desktop.input-sources is missing: install "
                          "gsettings-desktop-schemas (scripts/install-deps.sh)";
    using Sources = std::vector<std::pair<std::string, std::string>>;
    // The reader keeps the IBus entry and the order; leaving out what is not xkb is up to
    // FindSessionKeyboard.
    EXPECT_EQ(gnome->sources, (Sources{{"xkb", "us"}, {"ibus", "anthy"}, {"xkb", "de+nodeadkeys"}}));
    EXPECT_EQ(gnome->mruSources, (Sources{{"xkb", "de+nodeadkeys"}}));
    EXPECT_EQ(gnome->xkbOptions, (std::vector<std::string>{"compose:ralt", "caps:escape"}));
    std::filesystem::remove_all(config);
}

TEST(SystemKeyboardSettings, AsksLocaledOnTheSystemBus) {
    const std::filesystem::path directory = PrivateDirectory();
    const std::string socket = "unix:path=" + (directory / "bus").string();
    // Without forking, the daemon keeps the pid that Child ends. It prints its address to
    // descriptor 1, the pipe.
    Child bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + socket, "--print-address=1"}, true);
    const std::string address = bus.FirstLine();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    // No localed on the bus yet: nothing, and soon.
    EXPECT_FALSE(SystemKeyboardSettings().Localed());

    Child localed({"/usr/bin/python3", FAKE_LOCALED, address, "de", "nodeadkeys", "pc105", "caps:escape"});
    ASSERT_EQ(localed.FirstLine(), "ready");
    const std::optional<LocaledKeyboard> keyboard = SystemKeyboardSettings().Localed();
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->layout, "de");
    EXPECT_EQ(keyboard->variant, "nodeadkeys");
    EXPECT_EQ(keyboard->model, "pc105");
    EXPECT_EQ(keyboard->options, "caps:escape");
    std::filesystem::remove_all(directory);
}

TEST(SystemKeyboardSettings, ReadsFilesAndTheEnvironment) {
    const std::filesystem::path directory = PrivateDirectory();
    std::ofstream(directory / "keyboard") << "XKBLAYOUT=\"fr\"\n";
    setenv("DREV_TEST_SETTING", "us,ru", 1);
    const SystemKeyboardSettings settings;
    EXPECT_EQ(settings.ReadFile(directory / "keyboard"), "XKBLAYOUT=\"fr\"\n");
    // A missing file gives nullopt, whereas an unset variable below gives "", just as an empty one
    // would.
    EXPECT_EQ(settings.ReadFile(directory / "missing"), std::nullopt);
    EXPECT_EQ(settings.Environment("DREV_TEST_SETTING"), "us,ru");
    EXPECT_EQ(settings.Environment("DREV_TEST_UNSET"), "");
    std::filesystem::remove_all(directory);
}

// KDE Plasma's current layout at start, and each switch after it, through
// a stand-in org.kde.keyboard on a private session bus.
TEST(SystemKeyboardSettings, AsksKdePlasmaForItsLayoutAndHearsOfSwitches) {
    const std::filesystem::path directory = PrivateDirectory();
    const std::string socket = "unix:path=" + (directory / "bus").string();
    Child bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + socket, "--print-address=1"}, true);
    const std::string address = bus.FirstLine();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    const SystemKeyboardSettings settings;
    EXPECT_EQ(settings.KdeCurrentLayout(), std::nullopt) << "no Plasma on the bus";

    Child plasma({"/usr/bin/python3", FAKE_KDE_KEYBOARD, address, "1"});
    ASSERT_EQ(plasma.FirstLine(), "ready");
    EXPECT_EQ(settings.KdeCurrentLayout(), 1u);
    const std::shared_ptr<LayoutWatch> watch = settings.WatchKde();
    ASSERT_TRUE(watch);
    SessionKeyboard keyboard;
    keyboard.layouts = {{"de", ""}, {"us", ""}};
    keyboard.activeLayout = 1;
    EXPECT_EQ(watch->Changed(keyboard), std::nullopt);

    // The user switches, as Plasma's layout indicator or shortcut does.
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.kde.keyboard", "/Layouts",
                                                  "org.kde.KeyboardLayouts", "setLayout", g_variant_new("(u)", 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    std::optional<SessionKeyboard> changed;
    EXPECT_TRUE(drev::test::WaitFor([&] { return (changed = watch->Changed(keyboard)).has_value(); }))
        << "the switch was not heard";
    if (changed) {
        EXPECT_EQ(changed->activeLayout, 0u);
        EXPECT_EQ(changed->layouts, keyboard.layouts);
    }
    g_object_unref(connection);
    std::filesystem::remove_all(directory);
}

// A listening Unix socket at `path` ('@': the abstract namespace); -1 when none.
int Listen(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path.front() == '@') address.sun_path[0] = '\0';
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A compositor started from a text login: what answers at WAYLAND_DISPLAY
// or at a local DISPLAY counts, a socket left behind or a forwarded
// display does not.
TEST(SystemKeyboardSettings, TellsWhetherADisplayServerAnswers) {
    const std::filesystem::path directory = PrivateDirectory();
    setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-drev-test", 1);
    unsetenv("DISPLAY");
    const SystemKeyboardSettings settings;
    EXPECT_FALSE(settings.DisplayServerAnswers()) << "no socket at all";

    const int compositor = Listen(directory / "wayland-drev-test");
    ASSERT_GE(compositor, 0);
    EXPECT_TRUE(settings.DisplayServerAnswers()) << "a compositor listening at WAYLAND_DISPLAY";
    close(compositor);
    EXPECT_FALSE(settings.DisplayServerAnswers()) << "the socket of a compositor that has ended";

    unsetenv("WAYLAND_DISPLAY");
    const std::string number = std::to_string(50000 + getpid() % 10000);
    const int xServer = Listen("@/tmp/.X11-unix/X" + number);
    ASSERT_GE(xServer, 0);
    for (const std::string& display : {":" + number, ":" + number + ".0", "unix:" + number}) {
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_TRUE(settings.DisplayServerAnswers()) << display;
    }
    setenv("DISPLAY", ("localhost:" + number).c_str(), 1);
    EXPECT_FALSE(settings.DisplayServerAnswers()) << "a display on another host (ssh's forwarding)";
    close(xServer);
    unsetenv("DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace drev
