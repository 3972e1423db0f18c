// drev-keyboard in a Wayland session without XWayland (a private headless
// sway): it starts on Qt's Wayland platform, shows the main window and the
// mode indicator with their captions, as native Wayland windows, says which
// typer it uses, and ends in order on SIGTERM.
#include "wlsupport/sway_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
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
    EXPECT_NE(ReadFile(log).find("; typer: qt\n"), std::string::npos) << ReadFile(log);

    kill(program, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(WaitFor([&] { return Windows(*server).empty(); })) << "windows left after the end";
}

}  // namespace
}  // namespace drev
