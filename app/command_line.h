// The command line of drev-keyboard:
//   drev-keyboard [--port auto|simulated|ppdev[:DEVICE]|direct[:0xADDR]|keyboard[:x11|:evdev]|evdev:DEVICE]
//                 [--keys K1,K2,K3,K4,K5,K6] [--typer auto|xtest|uinput|wayland|qt] [--toggle-key KEY]
//                 [--settle-us N] [--braille-table TABLE|list] [--learn] [--say-typed on|off]
//                 [--help] [--version]
// Read before any window opens, so that --help, --version and mistakes need
// no display.
#pragma once

#include "evdev_key_names.h"
#include "pc_keys.h"
#include "port_choice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

enum class TyperKind { Auto, XTest, UInput, Wayland, Qt };

inline constexpr std::string_view TyperValues = "auto, xtest, uinput, wayland, qt";

struct ProgramOptions {
    PortChoice port;
    TyperKind typer = TyperKind::Auto;
    std::optional<ChordKeyCodes> keys;  // --keys: an input device's chord keys A to F
    ToggleKey toggleKey = DefaultToggleKey;  // suspends and resumes the PC keys' chord mode
    std::optional<std::string> brailleTable;  // a liblouis table's file name, or "list"
    bool learn = false;  // --learn: the chord trainer opens with the main window
    bool sayTyped = true;  // --say-typed: each chord's output said through the screen reader
};

struct CommandLineOutcome {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    ProgramOptions options;  // for Run
    std::string output;      // for Exit: text for standard output (--help, --version)
    std::string error;       // for Exit: one line for standard error
    int exitStatus = 0;      // for Exit
};

// arguments: the program's arguments without the program name.
CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments);
CommandLineOutcome ParseCommandLine(int argc, char** argv);

std::string UsageText();
std::string VersionText();  // "drev-keyboard 5.4.0\n"

}  // namespace drev
