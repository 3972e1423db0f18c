// The command line of drev-keyboard:
//   drev-keyboard [--port auto|simulated|ppdev[:DEVICE]|direct[:0xADDR]|keyboard[:x11|:evdev]|evdev:DEVICE]
//                 [--keys K1,K2,K3,K4,K5,K6] [--typer auto|xtest|uinput|wayland|qt] [--toggle-key KEY]
//                 [--settle-us N] [--braille-table TABLE|list] [--layout LAYOUT|list] [--learn]
//                 [--say-typed on|off]
//                 [--settings] [--help] [--version]
// Read before any window opens, so that --help, --version and mistakes need
// no display. The long options that are settings may also come from the
// settings file (one KEY=VALUE per option, its name without "--"); the
// command line overrides them for one run.
#pragma once

#include "platform/source/evdev/device/evdev_key_names.h"
#include "platform/source/pc_keys.h"
#include "platform/port/port_choice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

enum class TyperKind { Auto, XTest, UInput, Wayland, Qt };

inline constexpr std::string_view TyperValues = "auto, xtest, uinput, wayland, qt";

// The typer's name as --typer takes it: "xtest", "uinput"...
std::string_view TyperName(TyperKind kind);

struct ProgramOptions {
    PortChoice port;
    TyperKind typer = TyperKind::Auto;
    std::optional<ChordKeyCodes> keys;  // --keys: an input device's chord keys A to F
    ToggleKey toggleKey = DefaultToggleKey;  // suspends and resumes the PC keys' chord mode
    std::optional<std::string> brailleTable;  // a liblouis table's file name, or "list"
    std::optional<std::string> layout;  // a layout's id, a layout file, "standard" or "list"
    // The settings file that named the table or the layout, empty when the
    // command line did: one from the file that cannot be opened is one line
    // and the default, not the end.
    std::string brailleTableFrom, layoutFrom;
    bool learn = false;  // --learn: the chord trainer opens with the main window
    bool sayTyped = true;  // --say-typed: each chord's output said through the screen reader
    bool openSettings = false;  // --settings: the settings window opens at start
};

// What the settings file holds, in its order: each key the long name of an
// option without "--", such as {"port", "keyboard"}.
struct SettingsValues {
    std::string path;  // named in the lines about its faults
    std::vector<std::pair<std::string, std::string>> values;
};

struct CommandLineOutcome {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    ProgramOptions options;  // for Run
    std::string output;      // for Exit: text for standard output (--help, --version)
    std::string error;       // for Exit: one line for standard error
    int exitStatus = 0;      // for Exit
    // For Run: one line for each setting that was refused (its default is
    // used instead).
    std::vector<std::string> warnings;
};

// arguments: the program's arguments without the program name.
CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments);
CommandLineOutcome ParseCommandLine(int argc, char** argv);
// The settings first, then the arguments over them.
CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments,
                                    const SettingsValues& settings);

// The names of the options that are settings, without "--", in --help's order.
std::vector<std::string_view> SettingNames();

// Whether value is one the option `key` accepts: empty when it is,
// otherwise what is wrong, with the valid values.
std::string SettingProblem(std::string_view key, std::string_view value);

std::string UsageText();
std::string VersionText();  // "drev-keyboard 5.4.0\n"

}  // namespace drev
