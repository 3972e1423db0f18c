/*
 * Builds the list of platforms to try from the environment, then asks Check about them in turn
 * until one can be used. Check looks first whether Qt has the plugin, then, for Wayland and X,
 * whether the server answers. The first success ends the search; if none succeeds, the reasons are
 * joined into one line. Environment, connections and plugin names are reached through
 * DesktopProbes alone.
 */
#include "app/desktop_session.h"

#include <algorithm>
#include <string_view>

namespace drev {

namespace {

// An empty variable counts as unset; where mere presence matters, the code compares with nullptr
// instead.
bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return lower;
}

// "xcb:option=1" -> "xcb": the plugin's name, which Qt matches in any case.
std::string PluginOf(std::string_view platform) { return Lower(platform.substr(0, platform.find(':'))); }

// Empty parts are dropped: "xcb;;wayland;" gives "xcb" and "wayland", and ";" gives nothing.
std::vector<std::string> Split(std::string_view list, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= list.size()) {
        // Without a further separator, end is the list's size, so at becomes size + 1 and the loop
        // stops.
        const std::size_t end = std::min(list.find(separator, at), list.size());
        if (end > at) parts.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : std::string(separator)) + part;
    return joined;
}

class Check {
public:
    explicit Check(const DesktopProbes& probes) : probes_(probes) {}

    // nullopt means usable; named changes only the wording for a plugin Qt lacks.
    std::optional<std::string> WhyNot(const std::string& platform, bool named) {
        const std::string plugin = PluginOf(platform);
        if (!QtHas(plugin)) {
            if (!named)
                return "this Qt has no " + plugin + " platform" + (plugin == "wayland" ? " (the package qt6-wayland)" : "");
            std::vector<std::string> names = PlatformNames();
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());  // one plugin in two folders
            return "QT_QPA_PLATFORM names \"" + platform + "\", a platform this Qt does not have (it has: " +
                   Joined(names, ", ") + ")";
        }
        // A prefix, so that "wayland-egl" is probed as well.
        if (plugin.starts_with("wayland")) return WhyNoWayland();
        if (plugin == "xcb") return WhyNoX();
        return std::nullopt;  // offscreen, vnc, eglfs...: nothing to connect to first
    }

private:
    const char* Environment(const char* name) const { return probes_.environment(name); }

    const std::vector<std::string>& PlatformNames() {
        // A flag of its own, since an empty list is also an answer and must not be asked for
        // again.
        if (!namesAsked_) names_ = probes_.platformNames();
        namesAsked_ = true;
        return names_;
    }

    bool QtHas(const std::string& plugin) {
        const auto& names = PlatformNames();
        return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return Lower(name) == plugin; });
    }

    std::optional<std::string> WhyNoX() const {
        const char* display = Environment("DISPLAY");
        if (!IsSet(display)) return "DISPLAY is not set";
        return probes_.connectX(display);
    }

    std::optional<std::string> WhyNoWayland() const {
        // A socket handed over in WAYLAND_SOCKET can be taken only once: by Qt.
        if (IsSet(Environment("WAYLAND_SOCKET"))) return std::nullopt;
        const auto why = probes_.connectWayland();
        if (!why) return std::nullopt;
        const char* name = Environment("WAYLAND_DISPLAY");
        // An absolute name is a socket path that needs no XDG_RUNTIME_DIR, so that hint is left
        // out then.
        const bool absolute = IsSet(name) && *name == '/';
        const std::string where = name == nullptr ? "wayland-0"
                                  : *name == '\0' ? "an empty WAYLAND_DISPLAY"
                                                   : "WAYLAND_DISPLAY " + std::string(name);
        const bool noFolder = !absolute && !IsSet(Environment("XDG_RUNTIME_DIR"));
        return "no Wayland compositor answers on " + where + " (" + *why +
               (noFolder ? "; XDG_RUNTIME_DIR is not set" : "") + ")";
    }

    // A reference: the probes must outlive the Check.
    const DesktopProbes& probes_;
    std::vector<std::string> names_;  // asked for once
    bool namesAsked_ = false;
};

}  // namespace

DesktopCheck CheckDesktop(const DesktopProbes& probes) {
    const auto environment = [&](const char* name) { return probes.environment(name); };
    const char* chosen = environment("QT_QPA_PLATFORM");
    const bool named = IsSet(chosen);
    std::vector<std::string> platforms;
    if (named) {
        platforms = Split(chosen, ';');
    } else {
        // As Qt does: WAYLAND_DISPLAY counts when it is there at all, even empty.
        const char* sessionType = environment("XDG_SESSION_TYPE");
        if (environment("WAYLAND_DISPLAY") != nullptr || (IsSet(sessionType) && std::string_view(sessionType) == "wayland"))
            platforms.emplace_back("wayland");
        platforms.emplace_back("xcb");
        // Only xcb is left and it has no DISPLAY: one message covers both servers, before any
        // plugin is looked for.
        if (platforms.size() == 1 && !IsSet(environment("DISPLAY")))
            return {"neither DISPLAY nor WAYLAND_DISPLAY is set", {}};
    }

    Check check(probes);
    std::vector<std::string> reasons;
    for (std::size_t k = 0; k < platforms.size(); ++k) {
        const auto why = check.WhyNot(platforms[k], named);
        // For "wayland;xcb" with a dead compositor, k is 1 and "xcb" is returned, with any options
        // it carried; at k = 0 Qt's own choice stands.
        if (!why) return {std::nullopt, k == 0 ? std::string() : platforms[k]};
        reasons.push_back(*why);
    }
    // Reached without reasons only when the list was empty, as for QT_QPA_PLATFORM=";".
    if (reasons.empty()) reasons.emplace_back("QT_QPA_PLATFORM names no platform");
    return {Joined(reasons, "; "), {}};
}

}  // namespace drev
