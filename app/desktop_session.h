// Whether the program can reach a desktop session before Qt tries (Qt
// aborts with a long message when it finds none).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace drev {

using EnvironmentLookup = std::function<const char*(const char* name)>;
using SocketProbe = std::function<bool(const std::string& path)>;

// What is missing, in a few words, or nullopt when a session is there or
// the platform is chosen by name (QT_QPA_PLATFORM=offscreen, vnc...). A
// local X display (":N", "unix:N") is probed at its socket; others are
// left to Qt.
std::optional<std::string> MissingDesktop(const EnvironmentLookup& environment, const SocketProbe& canConnect);

// Connects to a Unix socket, at its path or in the abstract namespace.
bool CanConnectToUnixSocket(const std::string& path);

}  // namespace drev
