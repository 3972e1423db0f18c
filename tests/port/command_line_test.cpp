// The command line of drev-keyboard: every way to run, to ask, and to get
// it wrong.
#include "command_line.h"

#include <gtest/gtest.h>

namespace drev {
namespace {

using Action = CommandLineOutcome::Action;

TEST(CommandLineTest, OptionsThatRun) {
    struct Case {
        std::vector<std::string_view> arguments;
        PortChoice port;
        TyperKind typer;
        std::string_view toggleKey = "scrolllock";
    };
    const Case cases[] = {
        {{}, {PortKind::Auto, "/dev/parport0"}, TyperKind::Auto},
        {{"--port", "keyboard"}, {PortKind::Keyboard, ""}, TyperKind::Auto},
        {{"--port=keyboard:x11", "--toggle-key", "Pause"}, {PortKind::Keyboard, "x11"}, TyperKind::Auto, "pause"},
        {{"--toggle-key=f12", "--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"}, TyperKind::Auto,
         "f12"},
        {{"--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"}, TyperKind::Auto},
        {{"--port=ppdev"}, {PortKind::Ppdev, "/dev/parport0"}, TyperKind::Auto},
        {{"--port", "ppdev:/dev/parport1", "--typer", "xtest"},
         {PortKind::Ppdev, "/dev/parport1"}, TyperKind::XTest},
        {{"--typer=uinput", "--port=direct"}, {PortKind::Direct, "/dev/parport0"}, TyperKind::UInput},
        {{"--typer", "qt"}, {PortKind::Auto, "/dev/parport0"}, TyperKind::Qt},
        {{"--port", "direct", "--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"},
         TyperKind::Auto},  // the last one counts
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments);
        ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
        EXPECT_EQ(outcome.options.port, c.port);
        EXPECT_EQ(outcome.options.typer, c.typer);
        EXPECT_EQ(outcome.options.toggleKey.name, c.toggleKey);
    }
}

TEST(CommandLineTest, MistakesGiveOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--port", "lpt1"},
         "drev-keyboard: unknown port 'lpt1'; valid values: auto, simulated, ppdev, "
         "ppdev:DEVICE, direct, keyboard, keyboard:x11"},
        {{"--port=ppdev:"},
         "drev-keyboard: unknown port 'ppdev:'; valid values: auto, simulated, ppdev, "
         "ppdev:DEVICE, direct, keyboard, keyboard:x11"},
        {{"--toggle-key", "capslock"},
         "drev-keyboard: unknown toggle key 'capslock'; valid values: scrolllock, pause, prtsc, "
         "insert, menu, f1 to f12"},
        {{"--port", "keyboard", "--toggle-key"},
         "drev-keyboard: option '--toggle-key' needs a value: scrolllock, pause, prtsc, insert, "
         "menu, f1 to f12; try 'drev-keyboard --help'"},
        {{"--typer", "xdotool"},
         "drev-keyboard: unknown typer 'xdotool'; valid values: auto, xtest, uinput, qt"},
        {{"--port"},
         "drev-keyboard: option '--port' needs a value: auto, simulated, ppdev, ppdev:DEVICE, "
         "direct, keyboard, keyboard:x11; try 'drev-keyboard --help'"},
        {{"--typer=qt", "--typer"},
         "drev-keyboard: option '--typer' needs a value: auto, xtest, uinput, qt; "
         "try 'drev-keyboard --help'"},
        {{"--verbose"}, "drev-keyboard: unknown option '--verbose'; try 'drev-keyboard --help'"},
        {{"--portx=auto"}, "drev-keyboard: unknown option '--portx=auto'; try 'drev-keyboard --help'"},
        {{"simulated"}, "drev-keyboard: unexpected argument 'simulated'; try 'drev-keyboard --help'"},
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments);
        EXPECT_EQ(outcome.action, Action::Exit);
        EXPECT_EQ(outcome.exitStatus, 2);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.output, "");
    }
}

TEST(CommandLineTest, HelpAndVersionAnswerAndEndWithoutError) {
    const CommandLineOutcome version = ParseCommandLine({"--version"});
    EXPECT_EQ(version.action, Action::Exit);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, "drev-keyboard 5.4.0\n");

    // --help wins over whatever else is on the line, as long as it comes first.
    const CommandLineOutcome help = ParseCommandLine({"--help", "--port", "nonsense"});
    EXPECT_EQ(help.action, Action::Exit);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.error, "");
    for (const char* part : {"Usage: drev-keyboard", "--port PORT", "ppdev[:DEVICE]", "--typer TYPER",
                             "uinput", "--help", "--version", "Examples:", "--toggle-key KEY",
                             "F D S = A B C, J K L = D E F"})
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
}

TEST(CommandLineTest, ReadsArgvWithoutTheProgramName) {
    char program[] = "drev-keyboard";
    char option[] = "--port=simulated";
    char* argv[] = {program, option, nullptr};
    const CommandLineOutcome outcome = ParseCommandLine(2, argv);
    ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
    EXPECT_EQ(outcome.options.port.kind, PortKind::Simulated);
}

}  // namespace
}  // namespace drev
