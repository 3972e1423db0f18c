// Whether the toolkit will find a desktop to open the windows on, checked
// before Qt starts: Qt aborts with a long message when it finds none. The
// check takes Qt's own order of platforms and connects to each display
// server the way Qt will, so what it finds is what Qt would find.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace drev {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// The world as the check sees it; SystemDesktopProbes are the program's.
// A probe gives nullopt when it reached the server, otherwise why not.
struct DesktopProbes {
    EnvironmentLookup environment;
    std::function<std::optional<std::string>(const std::string& display)> connectX;
    // To WAYLAND_DISPLAY, or wayland-0, in XDG_RUNTIME_DIR.
    std::function<std::optional<std::string>()> connectWayland;
    // The platforms Qt's plugins offer: "xcb", "wayland", "offscreen"...
    std::function<std::vector<std::string>()> platformNames;
};

struct DesktopCheck {
    std::optional<std::string> missing;  // what is missing, in a few words
    // The platform for Qt when the first it would try is not there but a
    // later one is ("xcb" while WAYLAND_DISPLAY names a dead socket), so it
    // need not fail first; empty: Qt's own choice.
    std::string platform;
};

// QT_QPA_PLATFORM (a list such as "wayland;xcb") when it is set; otherwise
// Qt's order: Wayland first in a Wayland session, then X11.
DesktopCheck CheckDesktop(const DesktopProbes& probes);

}  // namespace drev
