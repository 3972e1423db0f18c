// A user switch: the keyboards taken are given back while the program's
// login session is not the active one, and taken again when it is, as a
// stand-in logind (fake_logind.py) on a private D-Bus daemon, named as the
// system bus, tells it.
#include "platform/session/console_vt_watch.h"
#include "platform/session/login_session_watch.h"
#include "platform/session/pause_while_inactive.h"
#include "tests/evdev/source_rig.h"
#include "tests/support/child_process.h"
#include "tests/support/private_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace drev::testing {
namespace {

class SessionPauseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(address.empty()) << "dbus-daemon did not start"; }

    void StartLogind() {
        logind.emplace(std::vector<std::string>{"/usr/bin/python3", FAKE_LOGIND, address});
        ASSERT_EQ(logind->FirstLine(), "ready");
    }

    // Another user's session comes to the front (false), or ours again.
    void Switch(bool active) {
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(connection, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.login1", "/org/freedesktop/login1/session/_31",
            "io.github.drevkeyboard.Test", "SetActive", g_variant_new("(b)", active), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
        g_object_unref(connection);
    }

    // Waits until the watch tells of a change, as the event loop would.
    bool Told(LoginSessionWatch& watch) {
        pollfd readable{watch.Fd(), POLLIN, 0};
        return poll(&readable, 1, 10000) == 1;
    }

    PrivateBus bus{"DBUS_SYSTEM_BUS_ADDRESS"};
    const std::string& address = bus.Address();
    std::optional<Child> logind;  // ends before the bus
};

TEST_F(SessionPauseTest, KeyboardsGoBackWhileAnotherSessionIsActiveAndAreTakenAgain) {
    StartLogind();
    std::string whyNot;
    const auto watch = LoginSessionWatch::Start(whyNot);
    ASSERT_TRUE(watch) << whyNot;
    EXPECT_EQ(watch->SessionPath(), "/org/freedesktop/login1/session/_31");
    EXPECT_TRUE(watch->Active());

    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    std::vector<std::string> lines;
    PauseWhileInactive pause(*rig.source, [&lines](const std::string& line) { lines.push_back(line); });
    pause.SessionActive(watch->Active());
    rig.Press(Keyboard1, KEY_LEFTCTRL);

    Switch(false);
    ASSERT_TRUE(Told(*watch));
    pause.SessionActive(watch->Active());
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_TRUE(rig.uinput.Held().empty()) << "Ctrl let go on the virtual keyboard";
    rig.Release(Keyboard1, KEY_LEFTCTRL);
    rig.Tap(Keyboard1, KEY_F);  // the other user's: not a chord, not seen
    EXPECT_EQ(rig.Switches(), "");

    Switch(true);
    ASSERT_TRUE(Told(*watch));
    pause.SessionActive(watch->Active());
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    rig.Tap(Keyboard1, KEY_F);
    EXPECT_EQ(rig.Switches(), "A down, A up");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "the login session is no longer the active one: every device given back until it is again",
                         "the login session is active again: the devices are taken again, each once its keys are "
                         "up"}));
}

TEST_F(SessionPauseTest, NoLogindIsOneReason) {
    std::string whyNot;
    EXPECT_FALSE(LoginSessionWatch::Start(whyNot));
    EXPECT_TRUE(whyNot.starts_with("cannot ask logind for this program's login session: ")) << whyNot;
}

// Outside any login session, the console tells which VT is in front.
TEST(ConsoleVt, TheProgramsTerminalAndTheOneInFront) {
    constexpr auto Tty = [](unsigned long major, unsigned long minor) {
        return (major << 8) | (minor & 0xff) | ((minor & ~0xfful) << 12);
    };
    EXPECT_EQ(VirtualTerminalOf(Tty(4, 3)), 3);
    EXPECT_EQ(VirtualTerminalOf(Tty(4, 63)), 63);
    EXPECT_EQ(VirtualTerminalOf(Tty(4, 0)), std::nullopt) << "tty0 is whichever is in front";
    EXPECT_EQ(VirtualTerminalOf(Tty(4, 64)), std::nullopt) << "ttyS0, a serial line";
    EXPECT_EQ(VirtualTerminalOf(Tty(136, 2)), std::nullopt) << "a pseudo-terminal";
    EXPECT_EQ(VirtualTerminalOf(Tty(136, 260)), std::nullopt);
    EXPECT_TRUE(NamesVirtualTerminal("tty3\n", 3));
    EXPECT_TRUE(NamesVirtualTerminal("tty3", 3));
    EXPECT_FALSE(NamesVirtualTerminal("tty13\n", 3));
    EXPECT_FALSE(NamesVirtualTerminal("tty1\n", 13));
}

}  // namespace
}  // namespace drev::testing
