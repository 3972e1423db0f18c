// The command line of drev-keyboard:
//   drev-keyboard [--port auto|simulated|ppdev[:DEVICE]|direct[:0xADDR]]
//                 [--typer auto|xtest|uinput|qt] [--settle-us N] [--help] [--version]
// Read before any window opens, so that --help, --version and mistakes need
// no display.
#pragma once

#include "port_choice.h"

#include <string>
#include <string_view>
#include <vector>

namespace drev {

enum class TyperKind { Auto, XTest, UInput, Qt };

inline constexpr std::string_view TyperValues = "auto, xtest, uinput, qt";

struct ProgramOptions {
    PortChoice port;
    TyperKind typer = TyperKind::Auto;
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
