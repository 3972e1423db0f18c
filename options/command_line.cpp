/*
 * Turns the settings file's key and value pairs and the program's arguments into one
 * CommandLineOutcome: either options to run with, or a text and a status to exit with. Two
 * constant tables, one for options with a value and one for flags, drive both sources, so a
 * setting and its option go through the same apply function. Settings are laid over the defaults
 * first and the arguments over the result, so a later value replaces an earlier one. A refused
 * setting becomes a warning and the run goes on; a refused argument ends parsing with status 2.
 * The check that ties the chord keys to the port waits until the arguments are read, because it
 * needs the final port.
 */
#include "options/command_line.h"

#include "platform/source/practice/practice_keys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#ifndef DREV_VERSION
#error "DREV_VERSION must be defined by the build"
#endif

namespace drev {

namespace {

// Begins the error lines, the warnings and the version text. UsageText writes the name out in its
// own literals, so a change here has to be made there too.
constexpr std::string_view Program = "drev-keyboard";

struct NamedTyper {
    std::string_view name;
    TyperKind kind;
};

// Read in both directions: by name in ParseTyperKind and by kind in TyperName. The word list
// TyperValues in the header is a separate string that the mistakes print, so a new row needs its
// word there as well.
constexpr std::array NamedTypers{
    NamedTyper{"auto", TyperKind::Auto},
    NamedTyper{"xtest", TyperKind::XTest},
    NamedTyper{"uinput", TyperKind::UInput},
    NamedTyper{"wayland", TyperKind::Wayland},
    NamedTyper{"qt", TyperKind::Qt},
};

// The match is exact and case-sensitive: "xtest" gives TyperKind::XTest, while "XTest" and an
// empty value give nothing.
std::optional<TyperKind> ParseTyperKind(std::string_view value) {
    for (const NamedTyper& named : NamedTypers)
        if (value == named.name) return named.kind;
    return std::nullopt;
}

// Starts from a fresh outcome, so the options and warnings gathered up to that point are not part
// of an Exit result.
CommandLineOutcome Exit(int status, std::string output, std::string error) {
    CommandLineOutcome outcome;
    outcome.action = CommandLineOutcome::Action::Exit;
    outcome.exitStatus = status;
    outcome.output = std::move(output);
    outcome.error = std::move(error);
    return outcome;
}

// For mistakes in how the arguments are put together, where the help is the best pointer. "unknown
// option '--foo'" becomes "drev-keyboard: unknown option '--foo'; try 'drev-keyboard --help'",
// with status 2 and no line end. A refused value does not come through here, since its message
// already lists the valid ones.
CommandLineOutcome Mistake(std::string what) {
    return Exit(2, {}, std::string(Program) + ": " + what + "; try '" + std::string(Program) +
                           " --help'");
}

// Has the signature that ValueOption::apply needs. The last parameter stays unnamed because there
// is nothing to add to the general message, so problem remains empty.
bool ApplyPort(std::string_view value, ProgramOptions& options, std::string&) {
    auto port = ParsePortChoice(value);
    if (!port) return false;
    // The assignment below replaces the whole PortChoice, settling time included. Carrying the old
    // time over makes the order of the two options irrelevant: "--settle-us 10 --port direct"
    // keeps 10, just as the reverse order does.
    port->settleMicroseconds = options.port.settleMicroseconds;  // --settle-us may come first
    options.port = *port;
    return true;
}

constexpr std::string_view SettleValues = "whole microseconds from 0 to 100";
// The limit is written as a digit string in the text above, so raising MaxSettleMicroseconds stops
// the build until that text is changed. The help text also says "0 to 100", and this check does
// not cover it.
static_assert(MaxSettleMicroseconds == 100, "SettleValues names the limit");

bool ApplySettle(std::string_view value, ProgramOptions& options, std::string&) {
    unsigned microseconds = 0;
    // from_chars skips no blanks and takes no sign for an unsigned number, so " 3", "+3" and "-3"
    // fail. It works on a pointer range and needs no terminating zero, which a string_view does
    // not promise.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), microseconds);
    // The parse stops at the first character that is no digit, so comparing end with the end of
    // the value is what refuses "3us". A number too big for unsigned comes back in error. Of the
    // rest, 100 passes and 101 does not.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        microseconds > MaxSettleMicroseconds)
        return false;
    options.port.settleMicroseconds = microseconds;
    return true;
}

bool ApplyTyper(std::string_view value, ProgramOptions& options, std::string&) {
    const auto typer = ParseTyperKind(value);
    if (typer) options.typer = *typer;
    return typer.has_value();
}

bool ApplyKeys(std::string_view value, ProgramOptions& options, std::string& problem) {
    // Assigned before the result is checked, so a refused list also wipes keys set earlier. The
    // callers allow for that: ApplySettings and SettingProblem work on an options object they can
    // discard, and ParseCommandLine exits on a refusal.
    options.keys = ParseChordKeyList(value, problem);
    return options.keys.has_value();
}

bool ApplySayTyped(std::string_view value, ProgramOptions& options, std::string&) {
    // Takes just these two words; "true" and "false" belong to the flag options and are refused
    // here.
    if (value != "on" && value != "off") return false;
    options.sayTyped = value == "on";
    return true;
}

constexpr std::string_view KeysValues =
    "six key names K1,K2,K3,K4,K5,K6 such as KEY_F13 or BTN_0, then up to three for space, Backspace, Enter";

bool ApplyToggleKey(std::string_view value, ProgramOptions& options, std::string&) {
    const auto key = FindToggleKey(value);
    if (key) options.toggleKey = *key;
    return key.has_value();
}

bool ApplyBrailleTable(std::string_view value, ProgramOptions& options, std::string&) {
    // An empty value is the one thing refused here. Whether the table exists is not checked at
    // this point, so a misspelt name is accepted and stored.
    if (value.empty()) return false;
    options.brailleTable = std::string(value);  // opened by the program, before any window
    return true;
}

constexpr std::string_view BrailleTableValues = "a liblouis table's file name such as en-ueb-g2.ctb, list or list=all";

bool ApplyLayout(std::string_view value, ProgramOptions& options, std::string&) {
    // As with the table, any text that is not empty is stored, including the word "list".
    if (value.empty()) return false;
    options.layout = std::string(value);  // read by the program, before any window
    return true;
}

constexpr std::string_view LayoutValues = "standard, a layout's name from --layout list, a layout file, or list";

// Whether an option is also a setting of the settings file.
enum class Kept { AsSetting, OnlyThisRun };

// The options that take a value: how each is applied, and the words for
// its mistakes. Each one kept as a setting is read from the settings file
// too, under its name without "--".
struct ValueOption {
    // Written with its leading "--". The setting's name is made by cutting off the first two
    // characters, so each name has to begin with them.
    std::string_view name;
    std::string_view noun;
    std::string_view validValues;
    // false: not a valid value; problem may then say what is wrong with it
    bool (*apply)(std::string_view value, ProgramOptions& options, std::string& problem);
    // Put before the noun in the message, so the two must read well together: "bad key list
    // '...'", "invalid settling time '101'".
    std::string_view refusal = "unknown";  // "unknown port 'lpt1'"
    Kept kept = Kept::AsSetting;
};

// A row here is enough for an option to be taken on the command line and, unless kept says
// otherwise, in the settings file; the help text is written separately. Rows that leave out the
// fifth field say "unknown". The row order is also the order in which SettingNames lists them.
constexpr std::array ValueOptions{
    ValueOption{"--port", "port", PortValues, ApplyPort},
    ValueOption{"--keys", "key list", KeysValues, ApplyKeys, "bad"},
    ValueOption{"--typer", "typer", TyperValues, ApplyTyper},
    ValueOption{"--toggle-key", "toggle key", ToggleKeyValues, ApplyToggleKey},
    ValueOption{"--settle-us", "settling time", SettleValues, ApplySettle, "invalid"},
    ValueOption{"--braille-table", "Braille table", BrailleTableValues, ApplyBrailleTable, "empty"},
    ValueOption{"--layout", "layout", LayoutValues, ApplyLayout, "empty"},
    ValueOption{"--say-typed", "setting", "on, off", ApplySayTyped, "invalid"},
};

// The options that take no value; as a setting, "true" or "false".
struct FlagOption {
    std::string_view name;
    // A pointer to member, so that one piece of code can set whichever bool of ProgramOptions the
    // row names.
    bool ProgramOptions::*flag;
    Kept kept = Kept::AsSetting;
};

// --settings is a command for one run, so "settings=true" in the file is answered as no such
// setting. --learn can be kept, as "learn=true".
constexpr std::array FlagOptions{
    FlagOption{"--settings", &ProgramOptions::openSettings, Kept::OnlyThisRun},
    FlagOption{"--learn", &ProgramOptions::learn},
};

// Applies a value; empty when it is valid, otherwise what is wrong:
// "unknown port 'lpt1'; valid values: ...".
std::string Apply(const ValueOption& option, std::string_view value, ProgramOptions& options) {
    std::string problem;
    if (option.apply(value, options, problem)) return {};
    // problem goes between the value and the valid values when the apply function filled it in.
    // "--settle-us 101" leaves it empty and gives "invalid settling time '101'; valid values:
    // whole microseconds from 0 to 100".
    return std::string(option.refusal) + " " + std::string(option.noun) + " '" + std::string(value) + "'" +
           (problem.empty() ? "" : ": " + problem) + "; valid values: " + std::string(option.validValues);
}

// Used for settings only, since on the command line a flag has no value. The message leaves out
// the key and the value because ApplySettings prints them in front of it.
std::string Apply(const FlagOption& option, std::string_view value, ProgramOptions& options) {
    if (value != "true" && value != "false") return "not 'true' or 'false'";
    options.*option.flag = value == "true";
    return {};
}

// Works on both tables because their rows share the fields name and kept. The pointer returned
// leads into a constant table, so it stays valid for the whole run.
template <typename Options>
const auto* FindSetting(const Options& table, std::string_view key) {
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone.
    for (const auto& option : table)
        if (option.kept == Kept::AsSetting && option.name.substr(2) == key) return &option;
    // A bare nullptr has a type of its own and would not agree with the pointer returned above;
    // the cast lets the return type be deduced.
    return static_cast<const typename Options::value_type*>(nullptr);
}

bool IsSetting(std::string_view key) {
    return FindSetting(ValueOptions, key) != nullptr || FindSetting(FlagOptions, key) != nullptr;
}

// What is wrong with a setting's value, or empty; applied when it is valid.
std::string ApplySetting(std::string_view key, std::string_view value, ProgramOptions& options) {
    // Listing the tables ends the program: a command, not a setting.
    if (key == "braille-table" && (value == "list" || value == "list=all"))
        return "'" + std::string(value) + "' lists the tables on the command line only";
    // Has to come before the table lookup, because ApplyLayout would accept "list" like any other
    // name.
    if (key == "layout" && value == "list") return "'list' lists the layouts on the command line only";
    if (const auto* option = FindSetting(ValueOptions, key)) return Apply(*option, value, options);
    if (const auto* option = FindSetting(FlagOptions, key)) return Apply(*option, value, options);
    // Reached when neither table has the key, which includes keys from another section such as
    // "other/key". The answer lists the names that would have been taken.
    std::string names;
    for (std::string_view name : SettingNames()) names += (names.empty() ? "" : ", ") + std::string(name);
    return "no such setting; the settings are " + names;
}

// The settings file's values over the defaults. A value that is refused
// leaves its option at the default, and says so in one line.
void ApplySettings(const SettingsValues& settings, CommandLineOutcome& outcome) {
    // Goes through the pairs in the file's order, so when a key occurs twice with valid values the
    // later one stays.
    for (const auto& [key, value] : settings.values) {
        // Each value is tried on a copy, because an apply function may change the options before
        // it refuses, as ApplyKeys does. The copy replaces the real options only when there is no
        // problem.
        ProgramOptions tried = outcome.options;
        const std::string problem = ApplySetting(key, value, tried);
        if (problem.empty()) {
            outcome.options = tried;
            // Notes that this table came from the file. ParseCommandLine clears the note again
            // when the arguments name a table of their own.
            if (key == "braille-table") outcome.options.brailleTableFrom = settings.path;
            if (key == "layout") outcome.options.layoutFrom = settings.path;
        } else
            outcome.warnings.push_back(std::string(Program) + ": " + settings.path + ": " + key + "=" + value +
                                       ": " + problem +
                                       (IsSetting(key) ? "; the default is used" : "; it is ignored"));
    }
}

}  // namespace

// The reverse of ParseTyperKind. The view points at a string literal and so never dangles; a kind
// without a row in the table gives an empty view.
std::string_view TyperName(TyperKind kind) {
    for (const NamedTyper& named : NamedTypers)
        if (kind == named.kind) return named.name;
    return {};
}

// The value options come first, then the flags, each in table order, with the options for a single
// run left out. The views point into the literals of the tables and outlive the vector.
std::vector<std::string_view> SettingNames() {
    std::vector<std::string_view> names;
    for (const ValueOption& option : ValueOptions)
        if (option.kept == Kept::AsSetting) names.push_back(option.name.substr(2));
    for (const FlagOption& option : FlagOptions)
        if (option.kept == Kept::AsSetting) names.push_back(option.name.substr(2));
    return names;
}

// Runs the same check as reading the file does, on options that are thrown away. So "list" is
// refused for the layout here too, although the command line takes it.
std::string SettingProblem(std::string_view key, std::string_view value) {
    ProgramOptions scratch;
    return ApplySetting(key, value, scratch);
}

CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments) {
    // Empty settings have no pairs to apply, so the arguments are laid over the plain defaults.
    return ParseCommandLine(arguments, SettingsValues{});
}

CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments,
                                    const SettingsValues& settings) {
    CommandLineOutcome outcome;
    ApplySettings(settings, outcome);
    // The file's chord keys belong to its input device: another port named
    // for this run leaves them unused.
    const bool keysFromFile = outcome.options.keys.has_value();
    bool keysGiven = false;
    // Goes from left to right and stops at the first thing that ends the program: "--help --foo"
    // shows the help, while "--foo --help" reports the unknown option.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") return Exit(0, UsageText(), {});
        if (argument == "--version") return Exit(0, VersionText(), {});
        // Flags match as a whole word only. "--learn=true" is not found here or among the value
        // options, so it ends as an unknown option.
        if (const auto flag = std::find_if(FlagOptions.begin(), FlagOptions.end(),
                                           [argument](const FlagOption& f) { return f.name == argument; });
            flag != FlagOptions.end()) {
            outcome.options.*flag->flag = true;
            continue;
        }

        const ValueOption* option = nullptr;
        // Stays unset for the form "--port X" and is set for "--port=X". An empty value after the
        // equals sign still counts as given, so "--port=" does not take the next argument.
        std::optional<std::string_view> value;
        for (const ValueOption& candidate : ValueOptions) {
            if (argument == candidate.name) {
                option = &candidate;
            } else if (argument.starts_with(candidate.name) &&
                       argument.substr(candidate.name.size()).starts_with('=')) {
                option = &candidate;
                // Cuts at the equals sign right after the name, so later ones stay in the value:
                // "--braille-table=list=all" gives "list=all".
                value = argument.substr(candidate.name.size() + 1);
            }
        }
        if (option == nullptr) {
            if (argument.starts_with('-'))
                return Mistake("unknown option '" + std::string(argument) + "'");
            return Mistake("unexpected argument '" + std::string(argument) + "'");
        }
        if (!value) {
            if (i + 1 == arguments.size())
                return Mistake("option '" + std::string(option->name) + "' needs a value: " +
                               std::string(option->validValues));
            // Takes the next argument whatever it looks like and moves i past it. In "--port
            // --help" the word "--help" is therefore the port's value, and no help is shown.
            value = arguments[++i];
        }
        keysGiven = keysGiven || option->name == "--keys";
        // A table named in the arguments no longer comes from the file, so the file's path must
        // not stay attached to it.
        if (option->name == "--braille-table") outcome.options.brailleTableFrom.clear();
        if (option->name == "--layout") outcome.options.layoutFrom.clear();
        if (const std::string problem = Apply(*option, *value, outcome.options); !problem.empty())
            return Exit(2, {}, std::string(Program) + ": " + problem);
    }
    // Checked after the loop because --port and --keys may come in either order, and either may
    // come from the file.
    if (outcome.options.keys && outcome.options.port.kind != PortKind::Evdev) {
        // Keys typed for this run with another kind of port are a mistake. Keys that merely stand
        // in the file are dropped quietly: with an evdev port and its keys in the file, "--port
        // keyboard" runs without them, while adding --keys to it exits with status 2.
        if (keysGiven || !keysFromFile)
            return Mistake("option '--keys' names the keys of an input device; use it with --port evdev:DEVICE");
        outcome.options.keys.reset();
    }
    return outcome;
}

// Skips argv[0] and reads no settings file. The views point into argv, which has to stay in place
// while they are in use.
CommandLineOutcome ParseCommandLine(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments);
}

std::string UsageText() {
    // Laid out by hand and not built from the option tables, so a new option, value or default has
    // to be written in here as well.
    std::string text =
        "Usage: drev-keyboard [--port PORT] [--keys KEYS] [--typer TYPER] [--toggle-key KEY]\n"
        "                     [--settle-us N] [--braille-table TABLE] [--layout LAYOUT]\n"
        "                     [--learn] [--say-typed on|off] [--settings]\n"
        "Makes a six-key chord keyboard on the parallel port the keyboard of this PC:\n"
        "every 30 ms it scans the keys and types each chord into the focused window.\n"
        "Without one, six keys of the PC keyboard can be the chord keys.\n"
        "\n"
        "Options:\n"
        "  --port PORT    where the chord keyboard is:\n"
        "                   auto        /dev/parport0 when it can be claimed, otherwise\n"
        "                               the simulated keyboard (the default)\n"
        "                   simulated   the practice keyboard on the PC's own keys\n"
        "                   ppdev[:DEVICE]  Linux's parallel-port device, /dev/parport0\n"
        "                               unless another is named (group lp, no root)\n"
        "                   direct[:0xADDR]  the I/O ports 0x378-0x37A, or the three from\n"
        "                               ADDR, a multiple of 4 from 0x100 to 0xFFFC, as on\n"
        "                               a PCIe card (root or CAP_SYS_RAWIO)\n"
        "                   keyboard    the PC keyboard's chord keys, typing into every\n"
        "                               application: keyboard:x11 in an X11 session,\n"
        "                               keyboard:evdev on Wayland and the console\n"
        "                   keyboard:x11  every keyboard of the X11 session (XInput2)\n"
        "                   keyboard:evdev  every keyboard in /dev/input, taken for this\n"
        "                               program alone; the rest of what is typed goes\n"
        "                               on through its own virtual keyboard (group input)\n"
        "                   evdev:DEVICE  a USB chord pad, foot switch or board, such as\n"
        "                               /dev/input/by-id/usb-...-event-kbd, taken for\n"
        "                               this program alone; its other keys do nothing\n"
        "  --keys KEYS    the evdev device's chord keys A to F by their Linux names,\n"
        "                 such as BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5 or KEY_F13,...;\n"
        "                 without --keys its first six keys or buttons in code order,\n"
        "                 which the start-up line lists; up to three more names\n"
        "                 after the six are space, Backspace and Enter in Braille\n"
        "                 mode with a table\n"
        "  --typer TYPER  where the keystrokes go:\n"
        "                   auto        this program's windows with the simulated keyboard;\n"
        "                               with a real port xtest on X11; on Wayland wayland\n"
        "                               where the compositor offers it, else uinput;\n"
        "                               uinput on the console (the default)\n"
        "                   xtest       any X11 application, through the XTEST extension\n"
        "                               (not with the simulated keyboard)\n"
        "                   uinput      any application, through /dev/uinput\n"
        "                               (not with the simulated keyboard)\n"
        "                   wayland     any Wayland application, through the compositor's\n"
        "                               virtual-keyboard protocol (sway, other wlroots\n"
        "                               compositors; not with the simulated keyboard)\n"
        "                   qt          only this program's own windows\n"
        "  --toggle-key KEY  suspends and resumes the PC keys' chord mode, so that they\n"
        "                 type their own letters: scrolllock (the default), pause,\n"
        "                 prtsc, insert, menu, f1 to f12\n"
        "  --settle-us N  on a real port, wait N microseconds (0 to 100, default 3)\n"
        "                 after a held key's line for the return line to rise\n"
        "  --braille-table TABLE  the Braille mode reads the cells with this liblouis\n"
        "                 table, such as fr-bfu-comp6.utb or en-ueb-g2.ctb; a contracted\n"
        "                 table's word is typed when a space or Enter ends it; list:\n"
        "                 list those that serve for six keys; list=all: every table\n"
        "  --layout LAYOUT  the chords type this layout's cells over the built-in ones:\n"
        "                 a shipped or own layout by name (german, french, spanish,\n"
        "                 nordic, polish), a layout file, or standard (the default);\n"
        "                 list: list them; see drev-keyboard-layout(5)\n"
        "  --learn        open the chord trainer too: lessons that say each chord's\n"
        "                 keys and whether it was right, with the progress kept\n"
        "  --say-typed on|off  say what each chord typed through the screen reader (on,\n"
        "                 the default); off where the screen reader echoes characters\n"
        "  --settings     open the settings window at start\n"
        "  --help         show this help and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "Chord keys on the PC keyboard: with the simulated keyboard (in this program's\n"
        "windows) and with --port keyboard (in every application) the PC keys\n";
    // The key names are spliced in from the practice keyboard's header, in the middle of a
    // sentence; that is why the next literal starts with a blank.
    text += PracticeKeysText;
    text +=
        " are the chord keys, taken by their position on\n"
        "any layout; hold them together and let go to type a chord. With Shift, Ctrl,\n"
        "Alt or Super held they are ordinary keys (Ctrl+F still searches); every other\n"
        "key stays as it is.\n"
        "\n"
        "Settings: the options above (by their names without --, such as port=keyboard)\n"
        "are read from $XDG_CONFIG_HOME/drev-keyboard/drev-keyboard.conf, by default\n"
        "~/.config/drev-keyboard/drev-keyboard.conf; an option given here overrides\n"
        "its setting for this run only. The settings window writes that file.\n"
        "Ctrl+Q in any of the program's windows, or Quit in its tray menu, ends it.\n"
        "\n"
        "Input devices: reading them shows everything typed on them, so they need\n"
        "access of their own (see the README). While the program holds a device,\n"
        "Backspace+Escape+Enter held together on it gives every device and key back\n"
        "and ends the program.\n"
        "\n"
        "Examples:\n"
        "  drev-keyboard --port keyboard\n"
        "  drev-keyboard --port ppdev:/dev/parport1 --typer xtest\n"
        "  drev-keyboard --port evdev:/dev/input/by-id/usb-Pad-event-joystick \\\n"
        "      --keys BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5\n";
    return text;
}

// DREV_VERSION has to expand to something that can be added to a std::string, such as a quoted
// literal. The line end is included, so the text can be printed as it is.
std::string VersionText() { return std::string(Program) + " " + DREV_VERSION + "\n"; }

}  // namespace drev
