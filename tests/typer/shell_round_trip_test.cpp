// The round trip through GNOME Shell's main loop that the uinput typer
// waits for where the Shell hands the keys to IBus: none without a Shell
// on the bus, and, with one, a call that its own object answers (GDBus
// would answer a mere ping in its own thread, whatever the loop does).
#include "platform/typer/uinput/shell_round_trip.h"

#include "platform/typer/uinput/uinput_typer.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace drev {
namespace {

using testing::Child;

int LinesIn(const std::filesystem::path& path) {
    std::ifstream file(path);
    int lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    return lines;
}

TEST(GnomeShellRoundTrip, IsAnsweredByTheShellsOwnObjectAndPacesTheSessionsTyperOnlyWhereAShellRuns) {
    char name[] = "/tmp/drev-shell-XXXXXX";
    const std::filesystem::path directory = mkdtemp(name);
    Child bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (directory / "bus").string(),
               "--print-address=1"},
              true);
    const std::string address = bus.FirstLine();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    EXPECT_FALSE(GnomeShellRoundTrip()) << "no Shell on the bus";

    // Where IBus takes the keys (a toolkit told to use it, in a Wayland
    // session), the session's typer paces by time alone without a Shell, by
    // the round trips with one.
    setenv("GTK_IM_MODULE", "ibus", 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    const UinputKeyboard::Options::InputMethodPacing alone = UinputTyper::OptionsForSession().device.inputMethod;
    EXPECT_FALSE(alone.roundTrip);
    EXPECT_EQ(alone.settle, UinputTyper::IbusSettle);

    const std::filesystem::path asked = directory / "asked";
    Child shell({"/usr/bin/python3", FAKE_GNOME_SHELL, address, asked.string()});
    ASSERT_EQ(shell.FirstLine(), "ready");
    const std::function<void()> roundTrip = GnomeShellRoundTrip();
    ASSERT_TRUE(roundTrip);
    for (int trip = 1; trip <= 2; ++trip) {
        roundTrip();
        EXPECT_EQ(LinesIn(asked), trip) << "the Shell's main loop answered each round trip before it returned";
    }
    const UinputKeyboard::Options::InputMethodPacing withShell = UinputTyper::OptionsForSession().device.inputMethod;
    ASSERT_TRUE(withShell.roundTrip);
    EXPECT_EQ(withShell.perEvent, UinputTyper::ShellIbusPerEvent);
    EXPECT_EQ(withShell.settle, UinputTyper::ShellIbusSettle);
    withShell.roundTrip();
    EXPECT_EQ(LinesIn(asked), 3);
    for (const char* variable : {"GTK_IM_MODULE", "XDG_SESSION_TYPE", "XKB_DEFAULT_LAYOUT"}) unsetenv(variable);
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace drev
