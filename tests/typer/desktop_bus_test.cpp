// What the uinput typer asks the desktop on the session bus, against
// stand-ins on a private bus: the round trip through GNOME Shell's main
// loop that it waits for where the Shell hands the keys to IBus, and
// KWin's list of the devices it has taken.
#include "platform/typer/uinput/kwin_input_devices.h"
#include "platform/typer/uinput/shell_round_trip.h"

#include "platform/typer/uinput/uinput_typer.h"

#include "tests/support/child_process.h"
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace drev {
namespace {

using testing::Child;
using testing::PrivateBus;

int LinesIn(const std::filesystem::path& path) {
    std::ifstream file(path);
    int lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    return lines;
}

// A session bus of the test's own.
class DesktopBusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(address_.empty()) << "dbus-daemon did not start"; }

    PrivateBus bus_{"DBUS_SESSION_BUS_ADDRESS"};
    const std::string& address_ = bus_.Address();
    const std::filesystem::path& directory_ = bus_.Folder();
};

TEST_F(DesktopBusTest, TheShellsRoundTripIsAnsweredByItsOwnObjectAndPacesTheSessionsTyperOnlyWhereAShellRuns) {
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

    const std::filesystem::path asked = directory_ / "asked";
    Child shell({"/usr/bin/python3", FAKE_GNOME_SHELL, address_, asked.string()});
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
}

// KWin's list, by event node: none without KWin, and with it whether the
// device is among those it has taken; the session's typer asks it.
TEST_F(DesktopBusTest, KwinSaysWhichDevicesItHasTaken) {
    EXPECT_FALSE(KwinInputDevices()) << "no KWin on the bus";
    Child kwin({"/usr/bin/python3", FAKE_KWIN_INPUT_DEVICES, address_, "event3", "event12"});
    ASSERT_EQ(kwin.FirstLine(), "ready");
    const std::function<bool(const std::string&)> taken = KwinInputDevices();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken("event12"));
    EXPECT_FALSE(taken("event1"));
    setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    EXPECT_TRUE(UinputTyper::OptionsForSession().device.desktopHasTaken);
    unsetenv("XKB_DEFAULT_LAYOUT");
}

}  // namespace
}  // namespace drev
