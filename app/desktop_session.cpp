#include "desktop_session.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace drev {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// ":0", ":1.0", "unix:2" -> the display number; anything else (a host name)
// is not a local display.
std::optional<std::string> LocalDisplayNumber(std::string_view display)
{
    if (display.starts_with("unix:"))
        display.remove_prefix(4);
    if (!display.starts_with(':'))
        return std::nullopt;
    display.remove_prefix(1);
    const std::size_t digits = display.find_first_not_of("0123456789");
    const std::string_view number = display.substr(0, digits);
    if (number.empty() || (digits != std::string_view::npos && display[digits] != '.'))
        return std::nullopt;
    return std::string(number);
}

}  // namespace

std::optional<std::string> MissingDesktop(const EnvironmentLookup& environment, const SocketProbe& canConnect)
{
    const std::string_view platform = IsSet(environment("QT_QPA_PLATFORM")) ? environment("QT_QPA_PLATFORM") : "";
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland"))
        return std::nullopt;
    if (IsSet(environment("WAYLAND_DISPLAY")))
        return std::nullopt;
    const char* display = environment("DISPLAY");
    if (!IsSet(display))
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (const auto number = LocalDisplayNumber(display)) {
        if (!canConnect("/tmp/.X11-unix/X" + *number))
            return "no X server answers on DISPLAY " + std::string(display);
    }
    return std::nullopt;
}

bool CanConnectToUnixSocket(const std::string& path)
{
    // Try the file first, then the abstract name that X servers also offer.
    for (const bool abstract : {false, true}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() + 1 >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        // The path and its terminating zero, or the leading zero and the name.
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        close(fd);
        if (connected)
            return true;
    }
    return false;
}

}  // namespace drev
