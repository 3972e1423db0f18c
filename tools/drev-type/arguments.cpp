/*
 * Turns the arguments of the command line into one Arguments value, in a single pass from left to
 * right. Options and key-strings may be mixed, and key-strings keep their order. Help, the version
 * and the first mistake end the pass at once, so whichever stands first decides. A name given with
 * --backend is only looked up here; without one the backend field stays empty, and DefaultBackends
 * gives the candidates in order of preference.
 */
#include "tools/drev-type/arguments.h"

#include <array>
#include <utility>

namespace drev::type {
namespace {

// Read both ways, from name to backend by FindBackend and back by BackendName. The message for an
// unknown backend and the usage text list the same names by hand, so a new entry has to be added
// there too.
constexpr std::array<std::pair<std::string_view, Backend>, 4> BackendNames = {{
    {"print", Backend::Print}, {"xtest", Backend::XTest}, {"uinput", Backend::Uinput},
    {"wayland", Backend::Wayland},
}};

// The match is exact and case-sensitive: "XTest" and the empty name left by "--backend=" both find
// nothing.
std::optional<Backend> FindBackend(std::string_view name) {
    for (const auto& [known, backend] : BackendNames)
        if (name == known) return backend;
    return std::nullopt;
}

// Starts from a fresh value, so that key-strings or a backend read before the mistake are not
// handed on with it.
Arguments Mistake(std::string what) {
    Arguments arguments;
    arguments.action = Arguments::Action::Mistake;
    arguments.mistake = std::move(what);
    return arguments;
}

// "-" alone is a key-string (it types a hyphen), as is everything after "--".
bool LooksLikeOption(std::string_view argument) {
    // The size is tested first because front() on an empty view is undefined; an empty argument
    // therefore counts as a key-string.
    return argument.size() > 1 && argument.front() == '-';
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string_view>& arguments) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Once "--" has been seen nothing is an option any more, so a second "--" is kept as a
        // key-string.
        if (optionsEnded || !LooksLikeOption(argument)) {
            parsed.keyStrings.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            // Returns without looking at the rest: "--help --bad" shows the help, while "--bad
            // --help" is a mistake.
            parsed.action = Arguments::Action::Help;
            return parsed;
        } else if (argument == "--version") {
            parsed.action = Arguments::Action::Version;
            return parsed;
        } else if (argument == "--backend" || argument.starts_with("--backend=")) {
            std::string_view name;
            if (argument == "--backend") {
                if (i + 1 == arguments.size()) return Mistake("option '--backend' needs a backend name");
                // Steps over the name so that the loop does not take it for a key-string. Whatever
                // follows is taken as the name, even "--", which is then refused as an unknown
                // backend.
                name = arguments[++i];
            } else {
                name = argument.substr(std::string_view("--backend=").size());
            }
            const auto backend = FindBackend(name);
            if (!backend)
                return Mistake("unknown backend '" + std::string(name) +
                               "' (choose print, xtest, uinput or wayland)");
            // A later --backend replaces an earlier one.
            parsed.backend = backend;
        } else {
            return Mistake("unknown option '" + std::string(argument) +
                           "' (write -- before a key-string that begins with '-')");
        }
    }
    // Tested only after the whole pass, since key-strings may come before or after the options.
    if (parsed.keyStrings.empty()) return Mistake("no KEYSTRING given");
    return parsed;
}

std::vector<Backend> DefaultBackends(const char* display, const char* waylandDisplay) {
    // A variable that is set but empty counts as not set; the null test must come first, as getenv
    // returns null for a missing variable.
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    // WAYLAND_DISPLAY is asked first, so it wins when both variables are set, as they are in a
    // Wayland session that also runs an X server.
    if (set(waylandDisplay)) return {Backend::Wayland, Backend::Uinput};
    return {set(display) ? Backend::XTest : Backend::Uinput};
}

std::string_view BackendName(Backend backend) {
    for (const auto& [name, known] : BackendNames)
        if (known == backend) return name;
    return {};
}

std::string UsageText() {
    // The default order described in this text is written by hand and has to follow
    // DefaultBackends.
    return
        "Usage: drev-type [--backend print|xtest|uinput|wayland] [--] KEYSTRING...\n"
        "Type each KEYSTRING into the window that has the keyboard focus, one after\n"
        "the other, as the DREV chord keyboard types it. Every KEYSTRING is checked\n"
        "before anything is typed; if one is refused, nothing is typed at all.\n"
        "\n"
        "Options:\n"
        "  --backend NAME  how the keys are typed:\n"
        "                    xtest   X11 key events into the focused window\n"
        "                    uinput  a virtual keyboard on /dev/uinput (Wayland, console),\n"
        "                            typing for the session's keyboard layout (GNOME,\n"
        "                            KDE, localed, /etc/default/keyboard), or for\n"
        "                            XKB_DEFAULT_LAYOUT when that is set\n"
        "                    wayland a virtual keyboard of the Wayland compositor (sway and\n"
        "                            other wlroots compositors), with a keymap of its own\n"
        "                    print   type nothing; print the key actions, one per line\n"
        "                  default: with WAYLAND_DISPLAY set, wayland where the compositor\n"
        "                  offers the virtual-keyboard protocol, else uinput (GNOME,\n"
        "                  KDE Plasma); else xtest when DISPLAY is set; else uinput\n"
        "  --              the arguments that follow are key-strings, even if they\n"
        "                  begin with '-'\n"
        "  --help          show this help and exit\n"
        "  --version       show the version and exit\n"
        "\n"
        "Key-strings: a character types itself; + Shift, ^ Ctrl and % Alt hold over\n"
        "the next item or over a group in parentheses, as in ^(ac); named keys go in\n"
        "braces: {BS} {TAB} {ENTER} {ESC} {INSERT} {DEL} {HOME} {END} {PGUP} {PGDN}\n"
        "{LEFT} {UP} {RIGHT} {DOWN} {F1}..{F16} {HELP} {NUMLOCK} {SCROLLLOCK} {PRTSC}\n"
        "{CLEAR}; one character in braces types it: {+} {^} {%} {(} {)} {{} {}} {[} {]} {~}.\n"
        "Of the control characters, tab, line feed and carriage return (Enter),\n"
        "backspace, escape and delete type their keys; any other is refused.\n"
        "\n"
        "Example: show what Ctrl+Alt+A and then a closing brace would type:\n"
        "  drev-type --backend print '%(^(a))' '{}}'\n"
        "\n"
        "Exit status: 0 when everything was typed, 1 when the backend cannot start\n"
        "or fails, 2 when a key-string is refused or the command line is wrong.\n";
}

}  // namespace drev::type
