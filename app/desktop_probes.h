// The desktop check's probes on this machine, each the way Qt goes: libxcb
// to an X server (as Xlib does for Qt's xcb platform), libwayland-client to
// a compositor, and Qt's own plugin metadata for the platforms it has.
#pragma once

#include "desktop_session.h"

namespace drev {

DesktopProbes RealDesktopProbes();

std::optional<std::string> ConnectToX(const std::string& display);
std::optional<std::string> ConnectToWayland();
std::vector<std::string> QtPlatformNames();

}  // namespace drev
