// Opens the port and the typer the command line asks for, before any window
// opens, and says in one line on standard error what is used.
//
// Port: "auto" takes /dev/parport0 when it can be opened and claimed, and
// otherwise the simulated keyboard (with a notice saying why); an explicit
// ppdev or direct port that fails ends the program with status 1.
//
// Source: the simulated wiring's switches are closed by a chord-key source:
// the practice keyboard with the simulated keyboard, or the PC keyboard of
// the session with "keyboard" ("keyboard:x11" in an X11 session). A source
// that cannot be had ends the program with status 1.
//
// Typer: "auto" uses the in-process Qt typer with the practice keyboard;
// the typers whose keys come back through the window system (xtest,
// uinput, wayland) are refused with it, as it would take them as chord keys.
// With --port keyboard:x11 it uses xtest, in a Wayland session too (the
// source reads XWayland's keys, and would read back those of the uinput and
// wayland typers). With a real port it uses xtest in an X11 session; in a Wayland session
// the wayland typer when the compositor offers the virtual-keyboard
// protocol, else uinput when /dev/uinput can be opened; uinput on the
// console; and otherwise the Qt typer, with a notice that keystrokes then
// reach only this program's own windows (with "keyboard", which takes keys
// away from every application, it ends the program instead). The line says
// why "auto" chose its typer; the uinput typer's keyboard layout is named
// in it, and what that layout cannot type follows as notices.
#pragma once

#include "platform/source/chord_key_source.h"
#include "options/command_line.h"
#include "engine/text/keystring.h"
#include "platform/port/port_choice.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace drev {

struct Backends {
    std::unique_ptr<Port> port;
    SimulatedKeyboardPort* simulated = nullptr;  // the simulated wiring, when a source closes its switches
    std::unique_ptr<ChordKeySource> source;      // declared after the port: destroyed before it
    std::unique_ptr<KeyActionSink> typer;
};

// What an opener tells about the typer it opened: a few words for the
// start-up line (the keyboard layout it types for), and notices.
struct TyperReport {
    std::string detail;
    std::vector<std::string> notices;
};

// Where typers come from: the program's own are DefaultTyperOpeners().
// A failing opener returns null and sets error to one line.
struct TyperOpeners {
    std::function<std::unique_ptr<KeyActionSink>(const char* display, std::string& error)> xtest;
    std::function<std::unique_ptr<KeyActionSink>(std::string& error, TyperReport& report)> uinput;
    std::function<std::unique_ptr<KeyActionSink>(std::string& error)> wayland;  // WAYLAND_DISPLAY's compositor
    std::function<std::unique_ptr<KeyActionSink>()> qt;
};

TyperOpeners DefaultTyperOpeners();

// The desktop session the program runs in. A Wayland session may have
// DISPLAY too (XWayland), and one started from a text console says "tty".
struct Session {
    std::string display;         // DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE: "x11", "wayland", "tty" or empty
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    bool IsWayland() const { return !waylandDisplay.empty() || sessionType == "wayland"; }
    bool IsX11() const { return !display.empty() && !IsWayland(); }
};

Session SessionFromEnvironment();

// A source as its opener hands it back, with the typer it brings along, if
// any: one whose other keys go on through a keyboard of its own has the
// chords typed there too, so that both reach the desktop in order.
struct OpenedSource {
    std::unique_ptr<ChordKeySource> source;  // null: it cannot be had
    std::unique_ptr<KeyActionSink> typer;    // null: it brings none
    TyperReport typerReport;
};

// Where chord-key sources come from: the program's own are
// DefaultSourceOpeners(). A failing opener returns null and sets error to
// one line. A missing one stands for a source this build lacks.
using KeyboardSourceOpener = std::function<std::unique_ptr<ChordKeySource>(
    SimulatedKeyboardPort& wiring, ToggleKey toggle, const Session& session, std::string& error)>;

struct SourceOpeners {
    // The practice keyboard, in this program's own windows.
    std::function<std::unique_ptr<ChordKeySource>(SimulatedKeyboardPort& wiring, ToggleKey toggle)> practice;
    // --port keyboard:x11: every keyboard of the X11 session.
    KeyboardSourceOpener x11;
    // --port keyboard:evdev: every keyboard in /dev/input. Their other keys
    // go on through a virtual keyboard, and it brings the uinput typer on it.
    std::function<OpenedSource(SimulatedKeyboardPort& wiring, ToggleKey toggle, std::string& error)> evdevKeyboards;
    // --port evdev:DEVICE: a chord pad, its chord keys named or its first six.
    std::function<std::unique_ptr<ChordKeySource>(SimulatedKeyboardPort& wiring, const std::string& device,
                                                  const std::optional<ChordKeyCodes>& keys, std::string& error)>
        pad;
};

SourceOpeners DefaultSourceOpeners();

// Whether the chosen port reads Linux input devices (evdev:DEVICE,
// keyboard:evdev, keyboard outside X11); they need no desktop session.
bool ReadsInputDevices(const ProgramOptions& options, const Session& session);

struct BackendChoice {
    Backends backends;                  // complete when exitStatus is 0 after all steps
    std::vector<std::string> messages;  // lines for standard error, in order
    int exitStatus = 0;                 // 1: the chosen port, source or typer cannot be used
    std::string portDescription;
    std::string typerName;  // as --typer names it: "xtest", "uinput", "wayland", "qt"
    // The typer the source brought along, until the typer's step uses it.
    std::unique_ptr<KeyActionSink> sourceTyper;
    std::string sourceTyperName;  // as --typer names it
    TyperReport sourceTyperReport;
    // The typer "auto" takes with a source that would read others back
    // (keyboard:x11: xtest, also under Wayland through XWayland).
    std::optional<TyperKind> sourceAutoTyper;
    bool practice = false;  // the practice keyboard: typing goes into this program's windows
    bool noParallelPort = false;  // "auto" found no parallel port at all
};

// First step, before the application object exists, so that a port that
// cannot be had is reported even without a desktop.
BackendChoice ChoosePort(const ProgramOptions& options, PortSyscalls& syscalls);

// Second step, once the application exists (the practice keyboard needs
// it): the source that closes the simulated wiring's switches. Does
// nothing after a failure or for a real port.
void ChooseSource(BackendChoice& choice, const ProgramOptions& options,
                  const SourceOpeners& openers, const Session& session);

// Third step: the typer (the one the source brought along, if it did), and
// the one line on what is used. Does nothing after a failure.
void ChooseTyper(BackendChoice& choice, const ProgramOptions& options,
                 const TyperOpeners& openers, const Session& session);

}  // namespace drev
