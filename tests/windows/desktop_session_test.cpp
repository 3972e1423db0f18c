// The check for a desktop session that runs before Qt starts: which
// platforms it tries in which order, and what it says when none is there.
#include "app/desktop_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using drev::CheckDesktop;
using drev::DesktopProbes;

namespace {

// Runs CheckDesktop against made-up environments, with no display server and no Qt application.
// Each row of the table becomes one test, whose probes are lambdas that answer from the row. The X
// and Wayland probes also log each attempt, so a test checks the reason given, the platform chosen
// and the order of the attempts.
const std::vector<std::string> AllPlatforms = {"xcb", "wayland", "wayland-egl", "offscreen", "minimal", "vnc"};
// Not in alphabetical order, while the rows naming "bogus" expect the message to list "minimal,
// offscreen, xcb".
const std::vector<std::string> NoWaylandPlugin = {"xcb", "offscreen", "minimal"};

// One row of the table, filled by position: first what the probes answer, then what the check must
// return. A new field in the middle shifts the values of every row.
struct Case {
    const char* name;
    // A name left out is unset, while one mapped to "" is set but empty. The rows need the
    // difference: an empty DISPLAY counts as not set, yet an empty WAYLAND_DISPLAY is still tried.
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> xRefuses;  // display -> why; any other display answers
    const char* waylandRefuses;                   // why, or nullptr when the compositor answers
    std::vector<std::string> platforms;           // what Qt's plugins offer
    const char* missing;                          // the whole reason, or nullptr when fine
    // Empty when Qt's own choice can stand and also when nothing works; "xcb" where Wayland would
    // come first but cannot be used.
    const char* platform;                         // handed to Qt
    // Joined with ", " and compared whole, so an extra attempt fails the test too. Empty means
    // that no connection may be tried.
    const char* probed;                           // the probes tried, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. A
// failure then shows the row's name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The platform lists must stay defined above, because the rows copy them during initialization,
// which follows the order of definition. As an example, "wayland;xcb" with gone-0 and :3 logs
// "wayland", is refused, then logs "x :3" and is answered: nothing is missing and the platform is
// "xcb". When several choices fail, their reasons are joined with "; ". The X probe's reason is
// expected word for word, while Wayland's is put in brackets after the display name.
const Case Cases[] = {
    {"nothing set", {}, {}, nullptr, AllPlatforms,
     "neither DISPLAY nor WAYLAND_DISPLAY is set", "", ""},
    {"empty DISPLAY", {{"DISPLAY", ""}}, {}, nullptr, AllPlatforms,
     "neither DISPLAY nor WAYLAND_DISPLAY is set", "", ""},
    {"local X server answers", {{"DISPLAY", ":3"}}, {}, nullptr, AllPlatforms, nullptr, "", "x :3"},
    {"remote X server answers", {{"DISPLAY", "far.example:0"}}, {}, nullptr, AllPlatforms, nullptr, "",
     "x far.example:0"},
    {"X server gone", {{"DISPLAY", ":7"}}, {{":7", "no X server answers on DISPLAY :7"}}, nullptr, AllPlatforms,
     "no X server answers on DISPLAY :7", "", "x :7"},
    {"wayland answers", {{"WAYLAND_DISPLAY", "wayland-1"}}, {}, nullptr, AllPlatforms, nullptr, "", "wayland"},
    {"wayland first in a wayland session", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":7"}},
     {{":7", "no X server answers on DISPLAY :7"}}, nullptr, AllPlatforms, nullptr, "", "wayland"},
    {"dead wayland beside a live X: Qt is sent to xcb", {{"WAYLAND_DISPLAY", "gone-0"}, {"DISPLAY", ":3"}}, {},
     "Connection refused", AllPlatforms, nullptr, "xcb", "wayland, x :3"},
    {"an empty WAYLAND_DISPLAY counts, as for Qt", {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":3"}}, {},
     "Connection refused", AllPlatforms, nullptr, "xcb", "wayland, x :3"},
    {"dead wayland, no X", {{"WAYLAND_DISPLAY", "gone-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, {},
     "Connection refused", AllPlatforms,
     "no Wayland compositor answers on WAYLAND_DISPLAY gone-0 (Connection refused); DISPLAY is not set", "",
     "wayland"},
    {"dead wayland without a runtime folder", {{"WAYLAND_DISPLAY", "wayland-0"}}, {},
     "No such file or directory", AllPlatforms,
     "no Wayland compositor answers on WAYLAND_DISPLAY wayland-0 (No such file or directory; XDG_RUNTIME_DIR is "
     "not set); DISPLAY is not set", "", "wayland"},
    {"wayland session type alone tries wayland-0", {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", "/r"}}, {},
     "No such file or directory", AllPlatforms,
     "no Wayland compositor answers on wayland-0 (No such file or directory); DISPLAY is not set", "", "wayland"},
    {"a socket handed over is left to Qt", {{"WAYLAND_DISPLAY", "w"}, {"WAYLAND_SOCKET", "5"}}, {}, "refused",
     AllPlatforms, nullptr, "", ""},
    {"no wayland plugin: Qt is sent to xcb", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":3"}}, {}, nullptr,
     NoWaylandPlugin, nullptr, "xcb", "x :3"},
    {"no wayland plugin and no X", {{"WAYLAND_DISPLAY", "wayland-1"}}, {}, nullptr, NoWaylandPlugin,
     "this Qt has no wayland platform (the package qt6-wayland); DISPLAY is not set", "", ""},
    {"xcb by name needs DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-1"}}, {}, nullptr,
     AllPlatforms, "DISPLAY is not set", "", ""},
    {"xcb by name, server gone", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":9"}},
     {{":9", "no X server answers on DISPLAY :9"}}, nullptr, AllPlatforms, "no X server answers on DISPLAY :9", "",
     "x :9"},
    {"names match in any case, options aside", {{"QT_QPA_PLATFORM", "XCB:nograb"}, {"DISPLAY", ":3"}}, {}, nullptr,
     AllPlatforms, nullptr, "", "x :3"},
    {"offscreen by name needs no server", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, nullptr, AllPlatforms, nullptr, "",
     ""},
    {"a platform Qt lacks", {{"QT_QPA_PLATFORM", "bogus"}, {"DISPLAY", ":3"}}, {}, nullptr, NoWaylandPlugin,
     "QT_QPA_PLATFORM names \"bogus\", a platform this Qt does not have (it has: minimal, offscreen, xcb)", "", ""},
    {"a list: the first that works", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "gone-0"},
     {"XDG_RUNTIME_DIR", "/r"}, {"DISPLAY", ":3"}}, {}, "Connection refused", AllPlatforms, nullptr, "xcb",
     "wayland, x :3"},
    {"a list where nothing works", {{"QT_QPA_PLATFORM", "bogus;xcb"}, {"DISPLAY", "garbage"}},
     {{"garbage", "DISPLAY is \"garbage\", not a display name such as :0 or host:0"}}, nullptr, NoWaylandPlugin,
     "QT_QPA_PLATFORM names \"bogus\", a platform this Qt does not have (it has: minimal, offscreen, xcb); "
     "DISPLAY is \"garbage\", not a display name such as :0 or host:0", "", "x garbage"},
};

class DesktopSessionTest : public testing::TestWithParam<Case> {};

TEST_P(DesktopSessionTest, TriesQtsPlatformsInItsOrder) {
    const Case& c = GetParam();
    std::vector<std::string> probed;
    // The probes go in by position: environment lookup, X, Wayland, platform names. They capture
    // by reference, so the log and the row must outlive the check.
    const DesktopProbes probes{
        [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            // Answers as getenv does, with null for an unset name. The pointer leads into the
            // row's own string, so it stays valid throughout the test.
            return it == c.environment.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& display) -> std::optional<std::string> {
            // Logged before the answer is chosen, so refused attempts show up as well.
            probed.push_back("x " + display);
            const auto it = c.xRefuses.find(display);
            if (it == c.xRefuses.end()) return std::nullopt;
            return it->second;
        },
        [&]() -> std::optional<std::string> {
            probed.push_back("wayland");
            // Tested first, because a std::string must not be built from a null pointer.
            if (c.waylandRefuses == nullptr) return std::nullopt;
            return c.waylandRefuses;
        },
        [&] { return c.platforms; },
    };
    const auto check = CheckDesktop(probes);
    // The placeholder stands for "no reason" on both sides, so a mismatch prints readable text,
    // including a reason that was not expected.
    EXPECT_EQ(check.missing.value_or("(nothing missing)"), c.missing ? c.missing : "(nothing missing)");
    EXPECT_EQ(check.platform, c.platform);
    std::string tried;
    for (const std::string& probe : probed) tried += (tried.empty() ? "" : ", ") + probe;
    EXPECT_EQ(tried, c.probed);
}

// ValuesIn makes one test per row and numbers them from 0 in table order, so inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Environments, DesktopSessionTest, testing::ValuesIn(Cases));

}  // namespace
