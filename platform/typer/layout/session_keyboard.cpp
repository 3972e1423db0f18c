#include "platform/typer/layout/session_keyboard.h"

#include "platform/typer/layout/console_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

namespace drev {
namespace {

// XKB keymaps hold at most four groups.
constexpr std::size_t MaxGroups = 4;

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// XDG_CURRENT_DESKTOP is a colon-separated list such as "ubuntu:GNOME".
bool NamesDesktop(std::string_view desktops, std::string_view wanted) {
    while (true) {
        const auto colon = desktops.find(':');
        if (SameLetters(desktops.substr(0, colon), wanted)) return true;
        if (colon == std::string_view::npos) return false;
        desktops.remove_prefix(colon + 1);
    }
}

// A keyboard from comma-separated layout and variant lists; nullopt when
// the layout list names nothing.
std::optional<SessionKeyboard> FromLists(const std::string& layoutList, const std::string& variantList,
                                         std::string model, std::string options, std::string source) {
    const std::vector<std::string> layouts = SplitList(layoutList);
    const std::vector<std::string> variants = SplitList(variantList);
    SessionKeyboard keyboard;
    keyboard.layouts.clear();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const std::string layout = Trim(layouts[i]);
        if (layout.empty()) continue;
        keyboard.layouts.push_back({layout, i < variants.size() ? Trim(variants[i]) : ""});
    }
    if (keyboard.layouts.empty()) return std::nullopt;
    keyboard.model = std::move(model);
    keyboard.options = std::move(options);
    keyboard.source = std::move(source);
    return keyboard;
}

// More layouts than a keymap holds: keep the one typed for.
void KeepWithinGroups(SessionKeyboard& keyboard) {
    if (keyboard.layouts.size() <= MaxGroups) return;
    keyboard.layouts = {keyboard.layouts[keyboard.activeLayout]};
    keyboard.activeLayout = 0;
    keyboard.watch = nullptr;  // the desktop's indexes no longer fit
}

std::optional<SessionKeyboard> FromEnvironment(const KeyboardSettings& settings) {
    return FromLists(settings.Environment("XKB_DEFAULT_LAYOUT"), settings.Environment("XKB_DEFAULT_VARIANT"),
                     settings.Environment("XKB_DEFAULT_MODEL"), settings.Environment("XKB_DEFAULT_OPTIONS"),
                     "XKB_DEFAULT_LAYOUT");
}

}  // namespace

// GNOME's xkb ids are "layout" or "layout+variant"; IBus sources are
// input methods with a layout of their own and are left out.
std::optional<SessionKeyboard> KeyboardFromGnome(const GnomeInputSources& gnome) {
    SessionKeyboard keyboard;
    keyboard.layouts.clear();
    std::vector<std::string> ids;
    for (const auto& [type, id] : gnome.sources) {
        if (type != "xkb" || id.empty()) continue;
        const auto plus = id.find('+');
        keyboard.layouts.push_back({id.substr(0, plus), plus == std::string::npos ? "" : id.substr(plus + 1)});
        ids.push_back(id);
    }
    if (keyboard.layouts.empty()) return std::nullopt;
    if (!gnome.mruSources.empty() && gnome.mruSources.front().first == "xkb") {
        const auto current = std::find(ids.begin(), ids.end(), gnome.mruSources.front().second);
        if (current != ids.end()) keyboard.activeLayout = static_cast<std::size_t>(current - ids.begin());
    }
    std::string options;
    for (const std::string& option : gnome.xkbOptions) options += (options.empty() ? "" : ",") + option;
    keyboard.options = options;
    keyboard.source = "GNOME's input sources";
    return keyboard;
}

namespace {

std::string KdeConfigPath(const KeyboardSettings& settings) {
    const std::string configHome = settings.Environment("XDG_CONFIG_HOME");
    if (!configHome.empty()) return configHome + "/kxkbrc";
    return settings.Environment("HOME") + "/.config/kxkbrc";
}

std::optional<SessionKeyboard> FromLocaled(const LocaledKeyboard& localed) {
    return FromLists(localed.layout, localed.variant, localed.model, localed.options, "systemd-localed");
}

// NAME=VALUE lines, values unquoted; "#" comments. Within [section] only
// when a section is given.
std::map<std::string, std::string> Assignments(const std::string& text, std::string_view section) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inSection = section.empty();
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inSection = !section.empty() && line == "[" + std::string(section) + "]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        std::string value = Trim(std::string_view(line).substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        values[Trim(std::string_view(line).substr(0, equals))] = value;
    }
    return values;
}

// The input methods that read Ctrl+Shift+U, by the names the toolkits'
// variables give them.
bool IbusRuns(const KeyboardSettings& settings) {
    for (const char* variable : {"GTK_IM_MODULE", "QT_IM_MODULE"})
        if (settings.Environment(variable) == "ibus") return true;
    if (settings.Environment("XMODIFIERS").find("@im=ibus") != std::string::npos) return true;
    return settings.IbusOnSessionBus();
}

// GNOME Shell on Wayland hands the keys to IBus itself, where Ctrl+Shift+U
// opens IBus's own Unicode entry: in GNOME 43 with IBus 1.5.27 that took the
// code, the space and every key after them (3 runs of 3), and nothing
// arrived. There IBus on the bus does not count; a toolkit told to use IBus
// or its own input method does.
bool ShellTakesIbusKeys(const KeyboardSettings& settings) {
    return NamesDesktop(settings.Environment("XDG_CURRENT_DESKTOP"), "GNOME") &&
           !settings.Environment("WAYLAND_DISPLAY").empty();
}

bool UnicodeInputRuns(const KeyboardSettings& settings, bool ibus) {
    const std::string gtk = settings.Environment("GTK_IM_MODULE");
    if (gtk == "gtk-im-context-simple" || gtk == "simple") return true;
    if (!ibus) return false;
    if (!ShellTakesIbusKeys(settings)) return true;
    return gtk == "ibus" || settings.Environment("QT_IM_MODULE") == "ibus";
}

}  // namespace

std::string SessionKeyboard::LayoutNames() const {
    std::string names;
    for (const XkbLayout& layout : layouts) names += (names.empty() ? "" : ",") + layout.layout;
    return names;
}

std::string SessionKeyboard::VariantNames() const {
    std::string names;
    for (std::size_t i = 0; i < layouts.size(); ++i) names += (i == 0 ? "" : ",") + layouts[i].variant;
    return names;
}

std::string SessionKeyboard::Describe() const {
    const auto name = [](const XkbLayout& layout) {
        return layout.variant.empty() ? layout.layout : layout.layout + "(" + layout.variant + ")";
    };
    std::string text;
    for (const XkbLayout& layout : layouts) text += (text.empty() ? "" : ",") + name(layout);
    if (layouts.size() > 1) text += " (typing for " + name(layouts[activeLayout]) + ")";
    return text + " from " + source;
}

std::optional<SessionKeyboard> KeyboardFromKxkbrc(const std::string& text) {
    auto values = Assignments(text, "Layout");
    if (values["Use"] != "true") return std::nullopt;  // Plasma leaves the layout to the system
    return FromLists(values["LayoutList"], values["VariantList"], values["Model"],
                     values["ResetOldOptions"] == "true" ? values["Options"] : "", "KDE's kxkbrc");
}

std::optional<SessionKeyboard> KeyboardFromDefaultKeyboardFile(const std::string& text) {
    auto values = Assignments(text, "");
    return FromLists(values["XKBLAYOUT"], values["XKBVARIANT"], values["XKBMODEL"], values["XKBOPTIONS"],
                     "/etc/default/keyboard");
}

std::optional<SessionKeyboard> KeyboardFromCompositor(const CompositorKeymap& compositor) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    if (!context) return std::nullopt;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_string(context.get(), compositor.text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap) return std::nullopt;
    SessionKeyboard keyboard;
    keyboard.layouts.clear();
    for (xkb_layout_index_t i = 0; i < xkb_keymap_num_layouts(keymap.get()); ++i) {
        const char* name = xkb_keymap_layout_get_name(keymap.get(), i);
        keyboard.layouts.push_back({name != nullptr && *name != '\0' ? name : "layout " + std::to_string(i + 1), ""});
    }
    if (keyboard.layouts.empty()) return std::nullopt;
    keyboard.activeLayout = std::min<std::size_t>(compositor.group, keyboard.layouts.size() - 1);
    keyboard.source = "the Wayland compositor";
    keyboard.keymapText = compositor.text;
    keyboard.compositor = compositor.source;
    return keyboard;
}

std::optional<SessionKeyboard> KeyboardFromConsoleKeymap(const ConsoleKeymap& console, const SessionKeyboard& base) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    if (!context) return std::nullopt;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const XkbLayout& current = base.layouts[base.activeLayout];
    xkb_rule_names names{};
    names.model = base.model.empty() ? nullptr : base.model.c_str();
    names.layout = current.layout.c_str();
    names.variant = current.variant.c_str();
    names.options = base.options.empty() ? nullptr : base.options.c_str();
    const auto compile = [&context](const std::string& text) {
        return std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>(
            xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
    };
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> named(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    if (!named) named.reset(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!named) return std::nullopt;
    std::string text = ConsoleKeymapText(console, named.get());
    if (text.empty() || !compile(text)) return std::nullopt;
    SessionKeyboard keyboard;
    keyboard.layouts = {{"console", ""}};
    keyboard.source = "the kernel's console keymap";
    keyboard.keymapText = std::move(text);
    return keyboard;
}

SessionKeyboard FindSessionKeyboard(const KeyboardSettings& settings) {
    const std::string sessionType = settings.Environment("XDG_SESSION_TYPE");
    const bool textConsole = sessionType == "tty" ? !settings.DisplayServerAnswers()
                                                  : sessionType.empty() && settings.Environment("WAYLAND_DISPLAY").empty() &&
                                                        settings.Environment("DISPLAY").empty();
    const std::string desktop = settings.Environment("XDG_CURRENT_DESKTOP");

    const std::optional<SessionKeyboard> overridden = FromEnvironment(settings);
    std::optional<SessionKeyboard> found = overridden;
    if (!found && !textConsole && NamesDesktop(desktop, "GNOME"))
        if (const auto gnome = settings.GnomeInputSettings()) {
            found = KeyboardFromGnome(*gnome);
            if (found) found->watch = settings.WatchGnome();
        }
    if (!found && !textConsole && NamesDesktop(desktop, "KDE"))
        if (const auto text = settings.ReadFile(KdeConfigPath(settings))) {
            found = KeyboardFromKxkbrc(*text);
            if (found) {
                if (const auto current = settings.KdeCurrentLayout(); current && *current < found->layouts.size())
                    found->activeLayout = *current;
                found->watch = settings.WatchKde();
            }
        }
    if (!found && !textConsole && !settings.Environment("WAYLAND_DISPLAY").empty())
        if (const auto compositor = settings.Compositor()) found = KeyboardFromCompositor(*compositor);
    if (!found && !textConsole)
        if (const auto localed = settings.Localed()) found = FromLocaled(*localed);
    if (!found)
        if (const auto text = settings.ReadFile("/etc/default/keyboard")) found = KeyboardFromDefaultKeyboardFile(*text);
    if (textConsole && !overridden)
        if (const auto console = settings.ConsoleKeys())
            if (auto keyboard = KeyboardFromConsoleKeymap(*console, found.value_or(SessionKeyboard{})))
                found = std::move(keyboard);

    SessionKeyboard keyboard = found.value_or(SessionKeyboard{});
    KeepWithinGroups(keyboard);
    keyboard.textConsole = textConsole;
    keyboard.ibusInKeyPath = !textConsole && IbusRuns(settings);
    keyboard.unicodeInput = !textConsole && UnicodeInputRuns(settings, keyboard.ibusInKeyPath);
    return keyboard;
}

}  // namespace drev
