// The command line of drev-type: options and key-string arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drev::type {

enum class Backend { Print, XTest, Uinput, Wayland };

struct Arguments {
    enum class Action { Type, Help, Version, Mistake };
    Action action = Action::Type;
    std::optional<Backend> backend;  // none given: the default
    std::vector<std::string> keyStrings;  // UTF-8, as given
    std::string mistake;                  // Action::Mistake: what is wrong
};

Arguments ParseArguments(const std::vector<std::string_view>& arguments);

// The backends tried in turn when none is given, as drev-keyboard's typer
// "auto" tries them: in a Wayland session (WAYLAND_DISPLAY set) wayland,
// and uinput where the compositor lacks the virtual-keyboard protocol
// (GNOME, KDE Plasma); else xtest when DISPLAY names an X server; else
// uinput.
std::vector<Backend> DefaultBackends(const char* display, const char* waylandDisplay);

std::string_view BackendName(Backend backend);

std::string UsageText();

}  // namespace drev::type
