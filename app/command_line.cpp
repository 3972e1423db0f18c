/*
 * Turns the program's arguments into a CommandLineOutcome: either options to run with, or a text
 * and a status to exit with. ParseCommandLine goes through the arguments once, from left to right,
 * and finds options that take a value in a table whose functions write into ProgramOptions.
 * Nothing here prints or ends the process; the outcome carries the text, and acting on it is left
 * to the caller. Help and version exit with 0, mistakes with 2.
 */
#include "command_line.h"

#include "practice_keys.h"

#include <array>
#include <optional>

#ifndef DREV_VERSION
#error "DREV_VERSION must be defined by the build"
#endif

namespace drev {

namespace {

constexpr std::string_view Program = "drev-keyboard";

struct NamedTyper {
    std::string_view name;
    TyperKind kind;
};

constexpr std::array NamedTypers{
    NamedTyper{"auto", TyperKind::Auto},
    NamedTyper{"xtest", TyperKind::XTest},
    NamedTyper{"uinput", TyperKind::UInput},
    NamedTyper{"qt", TyperKind::Qt},
};

// Compares the whole name and its case, so "XTest" or "xt" gives no typer.
std::optional<TyperKind> ParseTyperKind(std::string_view value) {
    for (const NamedTyper& named : NamedTypers)
        if (value == named.name) return named.kind;
    return std::nullopt;
}

// The options of such an outcome keep their defaults: whatever was parsed before the exit is
// dropped.
CommandLineOutcome Exit(int status, std::string output, std::string error) {
    CommandLineOutcome outcome;
    outcome.action = CommandLineOutcome::Action::Exit;
    outcome.exitStatus = status;
    outcome.output = std::move(output);
    outcome.error = std::move(error);
    return outcome;
}

// For mistakes about the options themselves, with a hint at --help: "drev-keyboard: unknown option
// '-x'; try 'drev-keyboard --help'". A bad value is reported by ParseCommandLine with the list of
// valid ones instead.
CommandLineOutcome Mistake(std::string what) {
    return Exit(2, {}, std::string(Program) + ": " + what + "; try '" + std::string(Program) +
                           " --help'");
}

// Writes the option only when the value parses, and returns false otherwise so that the caller can
// word the mistake.
bool ApplyPort(std::string_view value, ProgramOptions& options) {
    const auto port = ParsePortChoice(value);
    if (port) options.port = *port;
    return port.has_value();
}

bool ApplyTyper(std::string_view value, ProgramOptions& options) {
    const auto typer = ParseTyperKind(value);
    if (typer) options.typer = *typer;
    return typer.has_value();
}

// The options that take a value: how each is applied, and the words for
// its mistakes.
struct ValueOption {
    std::string_view name;
    std::string_view noun;
    std::string_view validValues;
    bool (*apply)(std::string_view value, ProgramOptions& options);  // false: not a valid value
};

constexpr std::array ValueOptions{
    ValueOption{"--port", "port", PortValues, ApplyPort},
    ValueOption{"--typer", "typer", TyperValues, ApplyTyper},
};

}  // namespace

// The first thing that ends the parse wins: "--help --bogus" shows the help with status 0, while
// "--bogus --help" is a mistake with status 2. An option given twice is applied twice, so the
// later value stays.
CommandLineOutcome ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLineOutcome outcome;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") return Exit(0, UsageText(), {});
        if (argument == "--version") return Exit(0, VersionText(), {});

        const ValueOption* option = nullptr;
        // Optional, to tell "--port=" from "--port": the first has an empty value, which goes to
        // apply as it is, and the second has none yet and takes the next argument.
        std::optional<std::string_view> value;
        for (const ValueOption& candidate : ValueOptions) {
            if (argument == candidate.name) {
                // The name must match whole or be followed directly by '='. "--portable" starts
                // with "--port" but goes on with 'a', so it matches no row and ends as an unknown
                // option.
                option = &candidate;
            } else if (argument.starts_with(candidate.name) &&
                       argument.substr(candidate.name.size()).starts_with('=')) {
                option = &candidate;
                // Skips the name and the '=': for "--port=ppdev", 6 + 1 characters are dropped and
                // "ppdev" is left.
                value = argument.substr(candidate.name.size() + 1);
            }
        }
        if (option == nullptr) {
            if (argument.starts_with('-'))
                return Mistake("unknown option '" + std::string(argument) + "'");
            return Mistake("unexpected argument '" + std::string(argument) + "'");
        }
        if (!value) {
            // Guards the read of the next argument below: an option in last place has none after
            // it.
            if (i + 1 == arguments.size())
                return Mistake("option '" + std::string(option->name) + "' needs a value: " +
                               std::string(option->validValues));
            // Moving i on keeps the loop from reading the value as an argument of its own. The
            // value is taken whatever it looks like, so in "--port --help" the second word is the
            // port's value and shows no help.
            value = arguments[++i];
        }
        if (!option->apply(*value, outcome.options))
            return Exit(2, {}, std::string(Program) + ": unknown " + std::string(option->noun) +
                                   " '" + std::string(*value) + "'; valid values: " +
                                   std::string(option->validValues));
    }
    return outcome;
}

// Starts at 1 to leave out the program name. The views point into argv and copy nothing, so argv
// must outlive the call.
CommandLineOutcome ParseCommandLine(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments);
}

std::string UsageText() {
    std::string text =
        "Usage: drev-keyboard [--port PORT] [--typer TYPER]\n"
        "Makes a six-key chord keyboard on the parallel port the keyboard of this PC:\n"
        "every 30 ms it scans the keys and types each chord into the focused window.\n"
        "\n"
        "Options:\n"
        "  --port PORT    where the chord keyboard is:\n"
        "                   auto        /dev/parport0 when it can be claimed, otherwise\n"
        "                               the simulated keyboard (the default)\n"
        "                   simulated   the practice keyboard on the PC's own keys\n"
        "                   ppdev[:DEVICE]  Linux's parallel-port device, /dev/parport0\n"
        "                               unless another is named (group lp, no root)\n"
        "                   direct      the I/O ports 0x378-0x37A (root or CAP_SYS_RAWIO)\n"
        "  --typer TYPER  where the keystrokes go:\n"
        "                   auto        this program's windows with the simulated keyboard;\n"
        "                               with a real port xtest on X11, uinput on Wayland\n"
        "                               or the console (the default)\n"
        "                   xtest       any X11 application, through the XTEST extension\n"
        "                               (not with the simulated keyboard)\n"
        "                   uinput      any application, through /dev/uinput\n"
        "                               (not with the simulated keyboard)\n"
        "                   qt          only this program's own windows\n"
        "  --help         show this help and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "Practice keyboard: with the simulated keyboard the PC keys ";
    // Inserted from the shared constant, the same one ChooseTyper prints at start-up, so the keys
    // named in both places cannot differ.
    text += PracticeKeysText;
    text +=
        "\n"
        "are the chord keys, taken by their position on any layout; hold them together\n"
        "and let go to type a chord.\n"
        "\n"
        "Example:\n"
        "  drev-keyboard --port ppdev:/dev/parport1 --typer xtest\n";
    return text;
}

std::string VersionText() { return std::string(Program) + " " + DREV_VERSION + "\n"; }

}  // namespace drev
