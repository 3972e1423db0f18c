// drev-keyboard in a Wayland session without XWayland (a private headless
// sway): it starts on Qt's Wayland platform, shows the main window and the
// mode indicator with their captions, as native Wayland windows, says which
// typer it uses, and ends in order on SIGTERM. And its wayland typer losing
// the compositor in the middle of the session.
#include "tests/typer/wlsupport/sway_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// Xlib after GoogleTest and Qt: its macros (None, Bool) would break them.
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/xvfb_server.h"

#include <csignal>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace drev {
namespace {

using test::ReadFile;
using test::SwayServer;
using test::WaitFor;

struct View {
    std::string shell;
    std::string appId;
};

// Every window in sway's tree, by caption.
void CollectViews(const QJsonObject& node, std::multimap<std::string, View>& views) {
    if (node.contains(QStringLiteral("shell")))
        views.emplace(node.value(QStringLiteral("name")).toString().toStdString(),
                      View{node.value(QStringLiteral("shell")).toString().toStdString(),
                           node.value(QStringLiteral("app_id")).toString().toStdString()});
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QString::fromLatin1(children)).toArray())
            CollectViews(child.toObject(), views);
}

std::multimap<std::string, View> Windows(const SwayServer& server) {
    std::string tree;
    std::multimap<std::string, View> views;
    if (server.Message({"-t", "get_tree"}, tree))
        CollectViews(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), views);
    return views;
}

TEST(ProgramOnWayland, StartsNativelyAndShowsItsWindowsWithTheirCaptions) {
    std::string error;
    auto server = SwayServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    const std::string log = server->Folder() + "/drev-keyboard.log";
    // The practice keyboard types through Qt: a typer through the compositor
    // would hand its keys back to the practice keys.
    const pid_t program = server->Spawn({DREV_KEYBOARD, "--port", "simulated"}, {}, log);
    ASSERT_GT(program, 0);

    const std::string main = "The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4";
    const std::string indicator = "DREV Mode indictor";
    const bool shown = WaitFor(
        [&] {
            const auto windows = Windows(*server);
            return windows.count(main) == 1 && windows.count(indicator) == 1;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(shown) << ReadFile(log);
    for (const auto& [caption, view] : Windows(*server)) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(view.shell, "xdg_shell");  // a Wayland window, not an X11 one
        EXPECT_EQ(view.appId, "io.github.drevkeyboard.DrevKeyboard");
    }
    EXPECT_NE(ReadFile(log).find("; typer: qt ("), std::string::npos) << ReadFile(log);

    kill(program, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(WaitFor([&] { return Windows(*server).empty(); })) << "windows left after the end";
}

// The lines of a log that are not tick reports.
std::vector<std::string> Messages(const std::string& log) {
    std::istringstream lines(ReadFile(log));
    std::vector<std::string> messages;
    for (std::string line; std::getline(lines, line);)
        if (line.find(": tick ") == std::string::npos) messages.push_back(line);
    return messages;
}

// The compositor ends while the program runs with its wayland typer (its
// windows and chord keys on X11): the next chord ends the program with one
// line and status 1, not with std::terminate's abort.
TEST(ProgramOnWayland, ATyperThatLosesItsCompositorEndsTheProgramWithOneLine) {
    std::string error;
    auto compositor = SwayServer::Start(error);
    ASSERT_NE(compositor, nullptr) << error;
    auto x = test::XvfbServer::Start(error);
    ASSERT_NE(x, nullptr) << error;
    auto keyboard = test::PhysicalKeyboard::Open(x->DisplayName(), error);
    ASSERT_NE(keyboard, nullptr) << error;
    const std::string log = compositor->Folder() + "/drev-keyboard.log";
    const pid_t program = compositor->Spawn(
        {DREV_KEYBOARD, "--port", "keyboard:x11", "--typer", "wayland"},
        {"DISPLAY=" + x->DisplayName(), "QT_QPA_PLATFORM=xcb", "DREV_REPORT_TICKS=1000000000"}, log);
    ASSERT_GT(program, 0);
    const auto ticks = [&] {
        const std::string text = ReadFile(log);
        std::size_t count = 0;
        for (std::size_t at = text.find(": tick "); at != std::string::npos; at = text.find(": tick ", at + 1)) ++count;
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return ticks() >= 1; }, std::chrono::seconds(30))) << ReadFile(log);
    ASSERT_NE(ReadFile(log).find("; typer: wayland"), std::string::npos) << ReadFile(log);
    const std::vector<std::string> startUp = Messages(log);

    compositor->Kill();
    // F is the chord key A: "a", typed once it is let go.
    constexpr KeyCode F = 41;
    keyboard->Press(F);
    const std::size_t pressed = ticks();
    WaitFor([&] { return ticks() >= pressed + 2; });
    keyboard->Release(F);

    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, std::chrono::seconds(30)))
        << ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << ReadFile(log);
    std::vector<std::string> said = Messages(log);
    said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(startUp.size()));
    ASSERT_EQ(said.size(), 1u) << ReadFile(log);
    EXPECT_TRUE(said.front().starts_with("drev-keyboard: typing through wayland failed: the ")) << said.front();
    EXPECT_TRUE(said.front().ends_with("; every held key is released and the program ends; start it again"))
        << said.front();
}

}  // namespace
}  // namespace drev
