// The command line of drev-keyboard: every way to run, to ask, and to get
// it wrong.
#include "options/command_line.h"

#include <gtest/gtest.h>

namespace drev {
namespace {

using Action = CommandLineOutcome::Action;

// Runs each argument list through ParseCommandLine and compares the parsed options with the row.
// The rows mix "--name value" and "--name=value", and put the options in varying order, so neither
// spelling nor position may matter.
TEST(CommandLineTest, OptionsThatRun) {
    // The arguments are views of string literals, which live as long as the program, so a row can
    // be copied or kept without its text going away.
    struct Case {
        std::vector<std::string_view> arguments;
        PortChoice port;
        TyperKind typer;
        // Rows that leave this out expect scrolllock, the key used when none is named. The row
        // giving "Pause" expects "pause": the name is matched whatever its case and reported in
        // lower case.
        std::string_view toggleKey = "scrolllock";
    };
    // A bare keyboard port has an empty device, while simulated, ppdev and direct keep
    // /dev/parport0. The address and the settling time sit in the same PortChoice as the kind, so
    // "--settle-us 0 --port ppdev" also shows that naming the port afterwards must not put the
    // time back to its default. "007" is read as 7: leading zeros are no mistake.
    const Case cases[] = {
        {{}, {PortKind::Auto, "/dev/parport0"}, TyperKind::Auto},
        {{"--port", "keyboard"}, {PortKind::Keyboard, ""}, TyperKind::Auto},
        {{"--port=keyboard:x11", "--toggle-key", "Pause"}, {PortKind::Keyboard, "x11"}, TyperKind::Auto, "pause"},
        {{"--port=keyboard:evdev"}, {PortKind::Keyboard, "evdev"}, TyperKind::Auto},
        {{"--toggle-key=f12", "--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"}, TyperKind::Auto,
         "f12"},
        {{"--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"}, TyperKind::Auto},
        {{"--port=ppdev"}, {PortKind::Ppdev, "/dev/parport0"}, TyperKind::Auto},
        {{"--port", "ppdev:/dev/parport1", "--typer", "xtest"},
         {PortKind::Ppdev, "/dev/parport1"}, TyperKind::XTest},
        {{"--typer=uinput", "--port=direct"}, {PortKind::Direct, "/dev/parport0"}, TyperKind::UInput},
        {{"--typer", "qt"}, {PortKind::Auto, "/dev/parport0"}, TyperKind::Qt},
        {{"--typer", "wayland"}, {PortKind::Auto, "/dev/parport0"}, TyperKind::Wayland},
        {{"--port", "direct", "--port", "simulated"}, {PortKind::Simulated, "/dev/parport0"},
         TyperKind::Auto},  // the last one counts
        {{"--port=evdev:/dev/input/by-id/usb-Pad-event-kbd"},
         {PortKind::Evdev, "/dev/input/by-id/usb-Pad-event-kbd"}, TyperKind::Auto},
        {{"--port", "direct:0xD010"}, {PortKind::Direct, "/dev/parport0", 0xD010}, TyperKind::Auto},
        {{"--settle-us", "0", "--port", "ppdev"},
         {PortKind::Ppdev, "/dev/parport0", DefaultDirectAddress, 0}, TyperKind::Auto},
        {{"--port=direct", "--settle-us=100"},
         {PortKind::Direct, "/dev/parport0", DefaultDirectAddress, 100}, TyperKind::Auto},
        {{"--settle-us", "7", "--settle-us", "007"},
         {PortKind::Auto, "/dev/parport0", DefaultDirectAddress, 7}, TyperKind::Auto},
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments);
        // A failed ASSERT leaves the test at once, so later rows are not run. The parser's own
        // message is printed with it and tells why the row was refused.
        ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
        EXPECT_EQ(outcome.options.port, c.port);
        EXPECT_EQ(outcome.options.typer, c.typer);
        // No row gives --keys, so the list has to stay unset, which is different from a list that
        // is there but empty.
        EXPECT_EQ(outcome.options.keys, std::nullopt);
        EXPECT_EQ(outcome.options.toggleKey.name, c.toggleKey);
    }
}

TEST(CommandLineTest, BrailleTableIsKeptForTheProgramToOpen) {
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the second, a bare braced list, is then converted to the same vector.
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--braille-table", "de-g1.ctb"}, {"--braille-table=de-g1.ctb"}}) {
        const CommandLineOutcome outcome = ParseCommandLine(arguments);
        ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
        EXPECT_EQ(outcome.options.brailleTable, "de-g1.ctb");
    }
    // Without the option the name is unset rather than empty, so the program can tell "no table
    // asked for" from a name.
    EXPECT_EQ(ParseCommandLine({}).options.brailleTable, std::nullopt);
    // An equals sign with nothing after it counts as a value that was given and is empty. It is
    // refused with status 2 and not taken as if the option were absent.
    const CommandLineOutcome empty = ParseCommandLine({"--braille-table="});
    EXPECT_EQ(empty.exitStatus, 2);
    EXPECT_EQ(empty.error, "drev-keyboard: empty Braille table ''; valid values: a liblouis table's file name "
                           "such as en-ueb-g2.ctb, list or list=all");
}

// The layout is read by the program; whether it came from the settings
// decides what a layout that cannot be read does.
TEST(CommandLineTest, LayoutIsKeptWithWhereItCameFrom) {
    const CommandLineOutcome given = ParseCommandLine({"--layout", "german"});
    ASSERT_EQ(given.action, Action::Run);
    EXPECT_EQ(given.options.layout, "german");
    EXPECT_EQ(given.options.layoutFrom, "");
    // The path "f" is expected back unchanged in layoutFrom, which is how the origin of a value is
    // told.
    const SettingsValues settings{"f", {{"layout", "french"}}};
    const CommandLineOutcome fromFile = ParseCommandLine({}, settings);
    EXPECT_EQ(fromFile.options.layout, "french");
    EXPECT_EQ(fromFile.options.layoutFrom, "f");
    // Overriding the file must replace the name and clear its origin together. If "f" stayed
    // behind, a mistyped layout on the command line would be handled as one from the settings.
    const CommandLineOutcome over = ParseCommandLine({"--layout=my.layout"}, settings);
    EXPECT_EQ(over.options.layout, "my.layout");
    EXPECT_EQ(over.options.layoutFrom, "");
    EXPECT_EQ(ParseCommandLine({"--layout="}).exitStatus, 2);
}

TEST(CommandLineTest, LearnAndSayTypedChooseTheTrainerAndTheSpeech) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool learn;
        bool sayTyped;
    };
    // With no arguments the trainer is off and speech is on. The third row puts --learn last and
    // still gets both effects; the fourth shows that a later "on" undoes an earlier "off".
    const Case cases[] = {
        {{}, false, true},
        {{"--learn"}, true, true},
        {{"--say-typed", "off", "--learn"}, true, false},
        {{"--say-typed=off", "--say-typed=on"}, false, true},
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments);
        ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
        EXPECT_EQ(outcome.options.learn, c.learn);
        EXPECT_EQ(outcome.options.sayTyped, c.sayTyped);
    }
    // Only the two listed words are shown as valid here; a near synonym such as "yes" is refused
    // instead of being read as "on".
    EXPECT_EQ(ParseCommandLine({"--say-typed", "yes"}).error,
              "drev-keyboard: invalid setting 'yes'; valid values: on, off");
}

TEST(CommandLineTest, KeysNameTheInputDevicesChordKeys) {
    // --keys stands before --port, so whether the port can take a key list can only be judged once
    // the whole line has been read. Judged on the spot, this valid line would be refused.
    const CommandLineOutcome outcome = ParseCommandLine(
        {"--keys", "KEY_F13,key_f14,BTN_0,BTN_1,BTN_TRIGGER_HAPPY1,BTN_TRIGGER_HAPPY2", "--port", "evdev:/dev/input/event5"});
    ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(outcome.options.port, (PortChoice{PortKind::Evdev, "/dev/input/event5"}));
    // The numbers are Linux input event codes, kept in the order the names were given: KEY_F13 is
    // 183, BTN_0 is 0x100 or 256, BTN_TRIGGER_HAPPY1 is 0x2C0 or 704. The lower-case key_f14 still
    // gives 184.
    EXPECT_EQ(outcome.options.keys, (ChordKeyCodes{183, 184, 256, 257, 704, 705}));
}

// Two kinds of refusal are told apart by their ending: a bad value is answered with the valid
// values, while an option that is unknown, misplaced or lacks its value points to --help.
TEST(CommandLineTest, MistakesGiveOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string_view> arguments;
        // Owns its text, unlike the arguments, because several rows join it together from pieces
        // at run time.
        std::string error;
    };
    // Written out in full here, while the settings test below builds the same message from
    // PortValues. Changing the list of ports therefore means changing this text as well.
    const std::string ports =
        "auto, simulated, ppdev, ppdev:DEVICE, direct, direct:0xADDR (ADDR hexadecimal, a "
        "multiple of 4, from 0x100 to 0xFFFC), keyboard, keyboard:x11, keyboard:evdev, evdev:DEVICE";
    // Some rows guard against easy misreadings. 0x379 lies within the address range but is 889,
    // one more than a multiple of 4. "-1" must not wrap to a large unsigned number, "2.5" must not
    // be read as 2, and the twenty nines are more than 64 bits hold, so overflow has to count as a
    // mistake. "--portx=auto" must not pass for --port because it begins alike, and "--typer=qt"
    // does not supply the value missing from a second --typer.
    const Case cases[] = {
        {{"--port", "lpt1"}, "drev-keyboard: unknown port 'lpt1'; valid values: " + ports},
        {{"--port=ppdev:"}, "drev-keyboard: unknown port 'ppdev:'; valid values: " + ports},
        {{"--port=evdev:"}, "drev-keyboard: unknown port 'evdev:'; valid values: " + ports},
        {{"--port", "direct:0x379"}, "drev-keyboard: unknown port 'direct:0x379'; valid values: " + ports},
        {{"--port=evdev:/dev/input/event5", "--keys", "BTN_0,BTN_1,BTN_2"},
         "drev-keyboard: bad key list 'BTN_0,BTN_1,BTN_2': only 3 of the six keys A to F; valid "
         "values: six key names K1,K2,K3,K4,K5,K6 such as KEY_F13 or BTN_0, then up to three for space, "
         "Backspace, Enter"},
        {{"--port=evdev:/dev/input/event5", "--keys=BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,KEY_FOO"},
         "drev-keyboard: bad key list 'BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,KEY_FOO': no key is called "
         "'KEY_FOO'; valid values: six key names K1,K2,K3,K4,K5,K6 such as KEY_F13 or BTN_0, then up to three "
         "for space, Backspace, Enter"},
        {{"--keys=BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5"},
         "drev-keyboard: option '--keys' names the keys of an input device; use it with --port "
         "evdev:DEVICE; try 'drev-keyboard --help'"},
        {{"--toggle-key", "capslock"},
         "drev-keyboard: unknown toggle key 'capslock'; valid values: scrolllock, pause, prtsc, "
         "insert, menu, f1 to f12"},
        {{"--port", "keyboard", "--toggle-key"},
         "drev-keyboard: option '--toggle-key' needs a value: scrolllock, pause, prtsc, insert, "
         "menu, f1 to f12; try 'drev-keyboard --help'"},
        {{"--typer", "xdotool"},
         "drev-keyboard: unknown typer 'xdotool'; valid values: auto, xtest, uinput, wayland, qt"},
        {{"--port"},
         "drev-keyboard: option '--port' needs a value: " + ports + "; try 'drev-keyboard --help'"},
        {{"--typer=qt", "--typer"},
         "drev-keyboard: option '--typer' needs a value: auto, xtest, uinput, wayland, qt; "
         "try 'drev-keyboard --help'"},
        {{"--settle-us", "101"},
         "drev-keyboard: invalid settling time '101'; valid values: whole microseconds from 0 to 100"},
        {{"--settle-us=-1"},
         "drev-keyboard: invalid settling time '-1'; valid values: whole microseconds from 0 to 100"},
        {{"--settle-us", "2.5"},
         "drev-keyboard: invalid settling time '2.5'; valid values: whole microseconds from 0 to 100"},
        {{"--settle-us", "+3"},
         "drev-keyboard: invalid settling time '+3'; valid values: whole microseconds from 0 to 100"},
        {{"--settle-us="},
         "drev-keyboard: invalid settling time ''; valid values: whole microseconds from 0 to 100"},
        {{"--settle-us", "99999999999999999999"},
         "drev-keyboard: invalid settling time '99999999999999999999'; valid values: whole "
         "microseconds from 0 to 100"},
        {{"--settle-us"},
         "drev-keyboard: option '--settle-us' needs a value: whole microseconds from 0 to 100; "
         "try 'drev-keyboard --help'"},
        {{"--verbose"}, "drev-keyboard: unknown option '--verbose'; try 'drev-keyboard --help'"},
        {{"--portx=auto"}, "drev-keyboard: unknown option '--portx=auto'; try 'drev-keyboard --help'"},
        {{"simulated"}, "drev-keyboard: unexpected argument 'simulated'; try 'drev-keyboard --help'"},
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments);
        // These are EXPECTs, so one wrong row does not keep the rest from being checked.
        EXPECT_EQ(outcome.action, Action::Exit);
        EXPECT_EQ(outcome.exitStatus, 2);
        EXPECT_EQ(outcome.error, c.error);
        // The message belongs in error alone; output is for answers that were asked for, such as
        // --help and --version.
        EXPECT_EQ(outcome.output, "");
    }
}

// The settings file's values come first, the command line over them; a
// value that is refused leaves its default and says so in one line that
// names the file, the key and the value.
TEST(CommandLineTest, SettingsUnderTheCommandLine) {
    const std::string file = "/home/u/.config/drev-keyboard/drev-keyboard.conf";
    struct Case {
        // Pairs in a list keep the order in which the settings are given, which the row with
        // settle-us before port relies on.
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<std::string_view> arguments;
        PortChoice port;
        std::string_view toggleKey;
        std::vector<std::string> warnings;
    };
    // Overriding works option by option: in the second row the port comes from the command line
    // while the file's toggle key still holds. In the third, settle-us is set before port, and its
    // 9 must survive the port being chosen.
    const Case cases[] = {
        {{{"port", "keyboard"}, {"toggle-key", "pause"}}, {}, {PortKind::Keyboard, ""}, "pause", {}},
        {{{"port", "keyboard"}, {"toggle-key", "pause"}},
         {"--port", "simulated"},
         {PortKind::Simulated, "/dev/parport0"},
         "pause",
         {}},
        {{{"settle-us", "9"}, {"port", "ppdev"}}, {}, {PortKind::Ppdev, "/dev/parport0", DefaultDirectAddress, 9},
         "scrolllock", {}},
        {{{"port", "lpt1"}, {"toggle-key", "f12"}},
         {},
         {PortKind::Auto, "/dev/parport0"},
         "f12",
         {"drev-keyboard: " + file + ": port=lpt1: unknown port 'lpt1'; valid values: " + std::string(PortValues) +
          "; the default is used"}},
        // A refused value is said even when the command line overrides it.
        {{{"toggle-key", "capslock"}},
         {"--toggle-key", "menu"},
         {PortKind::Auto, "/dev/parport0"},
         "menu",
         {"drev-keyboard: " + file + ": toggle-key=capslock: unknown toggle key 'capslock'; valid values: " +
          std::string(ToggleKeyValues) + "; the default is used"}},
        {{{"colour", "red"}},
         {},
         {PortKind::Auto, "/dev/parport0"},
         "scrolllock",
         {"drev-keyboard: " + file + ": colour=red: no such setting; the settings are port, keys, typer, toggle-key, "
          "settle-us, braille-table, layout, say-typed, learn; it is ignored"}},
        // Options that are only for one run are no settings.
        {{{"settings", "true"}},
         {},
         {PortKind::Auto, "/dev/parport0"},
         "scrolllock",
         {"drev-keyboard: " + file + ": settings=true: no such setting; the settings are port, keys, typer, "
          "toggle-key, settle-us, braille-table, layout, say-typed, learn; it is ignored"}},
        // Listing the Braille tables ends the program: never from the file.
        {{{"braille-table", "list"}},
         {},
         {PortKind::Auto, "/dev/parport0"},
         "scrolllock",
         {"drev-keyboard: " + file + ": braille-table=list: 'list' lists the tables on the command line only; "
          "the default is used"}},
        // Listing the layouts likewise.
        {{{"layout", "list"}},
         {},
         {PortKind::Auto, "/dev/parport0"},
         "scrolllock",
         {"drev-keyboard: " + file + ": layout=list: 'list' lists the layouts on the command line only; "
          "the default is used"}},
    };
    for (const Case& c : cases) {
        const CommandLineOutcome outcome = ParseCommandLine(c.arguments, SettingsValues{file, c.settings});
        // A refused setting does not stop the program, whereas the same mistake on the command
        // line ends it with status 2.
        ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
        EXPECT_EQ(outcome.options.port, c.port);
        EXPECT_EQ(outcome.options.toggleKey.name, c.toggleKey);
        // The whole list is compared, so rows with an empty one also demand that nothing is said.
        EXPECT_EQ(outcome.warnings, c.warnings);
        // Matters for the row with settings=true: being reported as no setting is not enough, it
        // must have no effect either.
        EXPECT_FALSE(outcome.options.openSettings);
    }
}

// A chord pad's keys in the file belong to its port: another port for this
// run leaves them unused, while --keys on the command line still needs an
// evdev port.
TEST(CommandLineTest, SettingsKeysBelongToTheirInputDevice) {
    // The list is valid and fits its port, so the refusal further down can only come from where
    // the keys were given.
    const SettingsValues pad{"f", {{"port", "evdev:/dev/input/event5"}, {"keys", "BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5"}}};
    const CommandLineOutcome fromFile = ParseCommandLine({}, pad);
    ASSERT_EQ(fromFile.action, Action::Run) << fromFile.error;
    EXPECT_EQ(fromFile.options.keys, (ChordKeyCodes{256, 257, 258, 259, 260, 261}));

    const CommandLineOutcome otherPort = ParseCommandLine({"--port", "keyboard"}, pad);
    ASSERT_EQ(otherPort.action, Action::Run) << otherPort.error;
    // The file's keys are dropped together with the port they were meant for, and without a
    // warning, since the file itself holds no mistake.
    EXPECT_EQ(otherPort.options.keys, std::nullopt);
    EXPECT_TRUE(otherPort.warnings.empty());

    // These are the very keys the file names. Given on the command line beside a keyboard port
    // they are a contradiction in one request, and so an error.
    const CommandLineOutcome keysGiven =
        ParseCommandLine({"--port", "keyboard", "--keys", "BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5"}, pad);
    EXPECT_EQ(keysGiven.exitStatus, 2);
}

// A Braille table named in the file is known as the file's: one that cannot
// be opened is then its default with a line, while the command line's own
// table ends the program.
TEST(CommandLineTest, ABrailleTableFromTheFileIsKnownAsTheFiles) {
    const SettingsValues file{"/home/u/.config/drev-keyboard/drev-keyboard.conf", {{"braille-table", "gone.ctb"}}};
    const CommandLineOutcome fromFile = ParseCommandLine({}, file);
    ASSERT_EQ(fromFile.action, Action::Run) << fromFile.error;
    // The name is accepted as it stands; parsing does not report whether such a table exists.
    EXPECT_EQ(fromFile.options.brailleTable, "gone.ctb");
    EXPECT_EQ(fromFile.options.brailleTableFrom, file.path);
    // As with the layout, the command line's name must also clear the origin, or the file would be
    // blamed for a table it did not name.
    const CommandLineOutcome given = ParseCommandLine({"--braille-table", "de-g1.ctb"}, file);
    EXPECT_EQ(given.options.brailleTable, "de-g1.ctb");
    EXPECT_EQ(given.options.brailleTableFrom, "");
}

TEST(CommandLineTest, SettingNamesAndTheirChecks) {
    // The order is part of the check, and it is the order in which the "no such setting" warning
    // lists the names.
    EXPECT_EQ(SettingNames(), (std::vector<std::string_view>{"port", "keys", "typer", "toggle-key", "settle-us",
                                                             "braille-table", "layout", "say-typed", "learn"}));
    // SettingProblem gives the bare reason, without the program's name in front, and an empty
    // string when the value is fine. In the file learn takes true or false, though on the command
    // line it stands alone.
    EXPECT_EQ(SettingProblem("learn", "yes"), "not 'true' or 'false'");
    EXPECT_EQ(SettingProblem("typer", "xtest"), "");
    EXPECT_EQ(SettingProblem("settle-us", "101"),
              "invalid settling time '101'; valid values: whole microseconds from 0 to 100");
    // help is an option but no setting. Only the presence of a problem is checked, not its
    // wording.
    EXPECT_NE(SettingProblem("help", "true"), "");
    // Unlike --help, --settings does not end the run: parsing goes through as usual and sets a
    // flag for the program to act on.
    const CommandLineOutcome settings = ParseCommandLine({"--settings"});
    ASSERT_EQ(settings.action, Action::Run);
    EXPECT_TRUE(settings.options.openSettings);
}

TEST(CommandLineTest, HelpAndVersionAnswerAndEndWithoutError) {
    const CommandLineOutcome version = ParseCommandLine({"--version"});
    EXPECT_EQ(version.action, Action::Exit);
    EXPECT_EQ(version.exitStatus, 0);
    // Holds the exact version, so a new version number has to be entered here too. The answer
    // carries its own line end; the error texts above have none.
    EXPECT_EQ(version.output, "drev-keyboard 5.4.0\n");

    // --help wins over whatever else is on the line, as long as it comes first.
    const CommandLineOutcome help = ParseCommandLine({"--help", "--port", "nonsense"});
    EXPECT_EQ(help.action, Action::Exit);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.error, "");
    // Looks for fragments only, so the help text may be reworded around them. A missing fragment
    // is printed by name.
    for (const char* part : {"Usage: drev-keyboard", "--port PORT", "ppdev[:DEVICE]", "direct[:0xADDR]",
                             "--settle-us N", "default 3)", "--typer TYPER",
                             "uinput", "--help", "--version", "Examples:", "evdev:DEVICE", "--keys KEYS",
                             "first six keys or buttons in code order", "Backspace+Escape+Enter",
                             "--toggle-key KEY", "keyboard:evdev",
                             "F D S = A B C, J K L = D E F", "--settings",
                             "drev-keyboard.conf"})
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
}

TEST(CommandLineTest, ReadsArgvWithoutTheProgramName) {
    // Arrays rather than literals, because argv holds pointers to characters that may be changed,
    // and a literal does not convert to one.
    char program[] = "drev-keyboard";
    char option[] = "--port=simulated";
    char* argv[] = {program, option, nullptr};
    // The count is 2 and leaves out the closing null pointer. If the program's name were not
    // skipped, it would be refused as an unexpected argument, like the lone "simulated" above.
    const CommandLineOutcome outcome = ParseCommandLine(2, argv);
    ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
    EXPECT_EQ(outcome.options.port.kind, PortKind::Simulated);
}

}  // namespace
}  // namespace drev
