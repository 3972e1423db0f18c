// The desktop check's probes on this machine, each the way Qt goes: libxcb
// to an X server (as Xlib does for Qt's xcb platform), libwayland-client to
// a compositor, and Qt's own plugin metadata for the platforms it has.
#pragma once

#include "app/desktop_session.h"

#include <memory>

struct xcb_connection_t;

namespace drev {

// An X connection the check made; it closes when it goes.
using XConnection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

// nullopt when the server answers, its connection then handed to `kept`
// when one is given; otherwise why not.
std::optional<std::string> ConnectToX(const std::string& display, XConnection* kept = nullptr);
std::optional<std::string> ConnectToWayland();
std::vector<std::string> QtPlatformNames();

// The program's probes. The X connection that answered stays open until
// Qt has its own (QtHasConnected): an X server with no other
// client (a bare Xvfb, xinit) resets when its last client leaves, and
// would still be resetting when Qt connects.
class SystemDesktopProbes {
public:
    SystemDesktopProbes();
    const DesktopProbes& Probes() const { return probes_; }
    void QtHasConnected() { keptX_.reset(); }

private:
    XConnection keptX_;
    DesktopProbes probes_;
};

}  // namespace drev
