// Which keyboard layout the session decodes key codes with.
//
// A virtual keyboard on /dev/uinput sends key codes only; the desktop (or
// the text console) turns them into characters with its own layout. So the
// uinput typer must type for that layout, and this unit finds it, in this
// order:
//
//  1. XKB_DEFAULT_LAYOUT (with XKB_DEFAULT_VARIANT, XKB_DEFAULT_MODEL and
//     XKB_DEFAULT_OPTIONS), when set: the user's own override.
//  2. In a GNOME session (XDG_CURRENT_DESKTOP names GNOME): the desktop's
//     input sources (org.gnome.desktop.input-sources), the current one
//     being the first of its most recently used sources.
//  3. In a KDE Plasma session: the layouts of kxkbrc, when Plasma manages
//     the layouts at all ("Use=true").
//  4. In another Wayland session (wlroots compositors keep the layout in
//     their own settings): the keymap the compositor sends its clients
//     (compositor_keyboard.h), exact, with the group it last said.
//  5. systemd-localed's X11 keyboard settings.
//  6. /etc/default/keyboard (Debian's console-setup file, also read by the
//     console and by localed on Debian).
//  7. "us".
// On the text console steps 2 to 5 are skipped, and the kernel's own
// keymap comes before step 6 where it can be read (console_keymap.h): the
// console types with it, whether it was made from /etc/default/keyboard
// or loaded since (`loadkeys de`); the layout the steps find gives it the
// named keys (Enter, the arrows). The console is XDG_SESSION_TYPE=tty,
// unless a display server answers at WAYLAND_DISPLAY or DISPLAY (a
// compositor or X server started from a text login keeps the login's
// "tty"), or no session type and no display at all.
//
// A session may have several layouts (groups) of which one is locked at a
// time. A virtual keyboard cannot see which: the typer types for the one
// the desktop names as current (GNOME's current input source, KDE
// Plasma's current layout, the compositor's group; with every other
// source the first layout), and asks before each key-string whether it
// changed (SessionKeyboard::watch, the compositor's keymap). GNOME names
// its current source only once IBus runs (it writes mru-sources then).
//
// Every setting is read through KeyboardSettings, so that tests can feed
// made-up settings; SystemKeyboardSettings (system_keyboard_settings.h)
// reads the real ones.
#pragma once

#include "platform/typer/layout/layout_watch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace drev {

class CompositorKeyboard;

// One layout as XKB names it, such as "de" with the variant "nodeadkeys".
struct XkbLayout {
    std::string layout;
    std::string variant;  // empty: the layout's basic variant
    friend bool operator==(const XkbLayout&, const XkbLayout&) = default;
};

struct SessionKeyboard {
    std::vector<XkbLayout> layouts{{"us", ""}};  // in group order, never empty
    std::size_t activeLayout = 0;                // index into layouts
    std::string model;                           // empty: xkbcommon's default
    std::string options;                         // XKB options, comma-separated
    std::string source = "the default";          // where the layout was found
    bool textConsole = false;                    // the Linux console decodes the keys
    // The keymap itself, as the compositor sent it (layouts then holds
    // its layouts' names); empty: compiled from the names.
    std::string keymapText;
    // The compositor that sent it, to ask for changes; may be null.
    std::shared_ptr<CompositorKeyboard> compositor;
    // The desktop that tells of a switch to another of `layouts`; may be null.
    std::shared_ptr<LayoutWatch> watch;
    // An input method that reads Ctrl+Shift+U, the hexadecimal code and a
    // space as that character is known to run: IBus (named by
    // GTK_IM_MODULE, QT_IM_MODULE or XMODIFIERS, or on the session bus),
    // or GTK's own when GTK_IM_MODULE chooses it. Elsewhere those keys
    // would arrive as Ctrl+U, which erases the line in a shell.
    bool unicodeInput = false;
    // IBus takes the keys on their way to the applications (on the session
    // bus, or named by GTK_IM_MODULE, QT_IM_MODULE or XMODIFIERS): it
    // answers each key later, so a key typed right before a modifier
    // change can arrive with the changed modifiers.
    bool ibusInKeyPath = false;

    // The rule names for xkbcommon: "us,ru" and ",phonetic".
    std::string LayoutNames() const;
    std::string VariantNames() const;
    // For messages: "de(nodeadkeys) from GNOME's input sources", or with
    // several layouts "us,ru (typing for ru) from kxkbrc".
    std::string Describe() const;
};

// org.gnome.desktop.input-sources: each source is (type, id), such as
// ("xkb", "de+nodeadkeys") or ("ibus", "anthy").
struct GnomeInputSources {
    std::vector<std::pair<std::string, std::string>> sources;
    std::vector<std::pair<std::string, std::string>> mruSources;  // current first
    std::vector<std::string> xkbOptions;
};

// systemd-localed's X11Layout, X11Variant, X11Model and X11Options.
struct LocaledKeyboard {
    std::string layout{};
    std::string variant{};
    std::string model{};
    std::string options{};
};

// The keymap and group a Wayland compositor sent, and the connection that
// brings their changes.
struct CompositorKeymap {
    std::string text;
    std::uint32_t group = 0;
    std::shared_ptr<CompositorKeyboard> source;
};

// The Linux console's keymap as the kernel holds it: for each key code (the
// input key codes), the entries of its plain, Shift, AltGr and Shift+AltGr
// tables, as KDGKBENT gives them.
struct ConsoleKeymap {
    std::vector<std::array<std::uint16_t, 4>> keys;
};

// The seam: every place a layout setting is read from.
class KeyboardSettings {
public:
    virtual ~KeyboardSettings() = default;
    // The value of an environment variable, "" when unset.
    virtual std::string Environment(const char* name) const = 0;
    // A file's text, nullopt when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
    // nullopt when GNOME's settings schema is not installed.
    virtual std::optional<GnomeInputSources> GnomeInputSettings() const = 0;
    // nullopt when localed cannot be asked (no system bus, no localed).
    virtual std::optional<LocaledKeyboard> Localed() const = 0;
    // nullopt when there is no Wayland compositor or it sent no keymap.
    virtual std::optional<CompositorKeymap> Compositor() const { return std::nullopt; }
    // Whether IBus owns its name on the session bus.
    virtual bool IbusOnSessionBus() const { return false; }
    // nullopt where no console's keymap can be read.
    virtual std::optional<ConsoleKeymap> ConsoleKeys() const { return std::nullopt; }
    // KDE Plasma's layout in effect, an index into kxkbrc's LayoutList
    // (org.kde.keyboard); nullopt when Plasma does not answer.
    virtual std::optional<std::size_t> KdeCurrentLayout() const { return std::nullopt; }
    // Who tells of a switch of layout in GNOME and KDE Plasma; null when none can.
    virtual std::shared_ptr<LayoutWatch> WatchGnome() const { return nullptr; }
    virtual std::shared_ptr<LayoutWatch> WatchKde() const { return nullptr; }
    // Whether a display server answers at WAYLAND_DISPLAY or DISPLAY: a
    // compositor started from a text login runs with XDG_SESSION_TYPE=tty.
    virtual bool DisplayServerAnswers() const { return false; }
};

SessionKeyboard FindSessionKeyboard(const KeyboardSettings& settings);

// The parsers behind steps 3 and 5, for kxkbrc's and /etc/default/keyboard's
// text. nullopt when the text names no layout.
std::optional<SessionKeyboard> KeyboardFromKxkbrc(const std::string& text);
// GNOME's xkb input sources, the current one first of mru-sources.
std::optional<SessionKeyboard> KeyboardFromGnome(const GnomeInputSources& gnome);
std::optional<SessionKeyboard> KeyboardFromDefaultKeyboardFile(const std::string& text);
// The keyboard of a compositor's keymap: its layouts' names, the group in
// effect; nullopt when the keymap does not compile.
std::optional<SessionKeyboard> KeyboardFromCompositor(const CompositorKeymap& keymap);
// The keyboard of the console's keymap over the layout of `base` (its
// current one); nullopt when the keymap does not compile.
std::optional<SessionKeyboard> KeyboardFromConsoleKeymap(const ConsoleKeymap& console, const SessionKeyboard& base);

}  // namespace drev
