// Opens the port and the typer the command line asks for, before any window
// opens, and says in one line on standard error what is used.
//
// Port: "auto" takes /dev/parport0 when it can be opened and claimed, and
// otherwise the simulated keyboard (with a notice saying why); an explicit
// ppdev or direct port that fails ends the program with status 1.
//
// Typer: "auto" uses the in-process Qt typer with the simulated keyboard;
// xtest and uinput are refused with it, since what they type comes back
// through the window system as keys the practice keyboard would take.
// With a real port it uses xtest in an X11 session, uinput in a Wayland
// session or on the console when /dev/uinput can be opened, and otherwise
// the Qt typer, with a notice that keystrokes then reach only this
// program's own windows.
#pragma once

#include "command_line.h"
#include "keystring.h"
#include "port_choice.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drev {

struct Backends {
    std::unique_ptr<Port> port;
    SimulatedKeyboardPort* simulated = nullptr;  // the practice keyboard's switches, when simulated
    std::unique_ptr<KeyActionSink> typer;
};

// Where typers come from: the program's own are DefaultTyperOpeners().
// A failing opener returns null and sets error to one line.
struct TyperOpeners {
    std::function<std::unique_ptr<KeyActionSink>(const char* display, std::string& error)> xtest;
    std::function<std::unique_ptr<KeyActionSink>(std::string& error)> uinput;
    std::function<std::unique_ptr<KeyActionSink>()> qt;
};

TyperOpeners DefaultTyperOpeners();

// The desktop session the program runs in.
struct Session {
    std::string display;      // DISPLAY
    std::string sessionType;  // XDG_SESSION_TYPE: "x11", "wayland", "tty" or empty
    bool IsX11() const { return !display.empty() && sessionType != "wayland"; }
};

Session SessionFromEnvironment();

struct BackendChoice {
    Backends backends;                  // complete when exitStatus is 0 after both steps
    std::vector<std::string> messages;  // lines for standard error, in order
    int exitStatus = 0;                 // 1: the chosen port or typer cannot be used
    std::string portDescription;
};

// First step, before the application object exists, so that a port that
// cannot be had is reported even without a desktop.
BackendChoice ChoosePort(const ProgramOptions& options, PortSyscalls& syscalls);

// Second step, once the application exists (the Qt typer needs it): the
// typer, and the one line on what is used. Does nothing after a failure.
void ChooseTyper(BackendChoice& choice, const ProgramOptions& options,
                 const TyperOpeners& openers, const Session& session);

// Both steps in a row.
BackendChoice ChooseBackends(const ProgramOptions& options, PortSyscalls& syscalls,
                             const TyperOpeners& openers, const Session& session);

}  // namespace drev
