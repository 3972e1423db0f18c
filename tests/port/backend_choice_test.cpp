// The choice of port and typer at start-up, with stand-in typers and port
// system calls: which backends are used, what is said, and when the
// program stops before any window opens.
#include "app/backend_choice.h"
#include "tests/port/recording_syscalls.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cerrno>

namespace drev {
namespace {

using testing::RecordingSyscalls;

// The program's three steps in a row, as main() takes them; without source
// openers, the program's own.
BackendChoice ChooseBackends(const ProgramOptions& options, PortSyscalls& syscalls, const TyperOpeners& typers,
                             const SourceOpeners& sources, const Session& session) {
    BackendChoice choice = ChoosePort(options, syscalls);
    ChooseSource(choice, options, sources, session);
    ChooseTyper(choice, options, typers, session);
    return choice;
}

BackendChoice ChooseBackends(const ProgramOptions& options, PortSyscalls& syscalls, const TyperOpeners& typers,
                             const Session& session) {
    return ChooseBackends(options, syscalls, typers, DefaultSourceOpeners(), session);
}

// A typer that only remembers which opener made it.
struct NamedSink : KeyActionSink {
    explicit NamedSink(std::string opener) : name(std::move(opener)) {}
    void Perform(const KeyActions&) override {}
    std::string name;
};

// Typer openers that succeed or fail as the flags say, and note each attempt in order. The lambdas
// made by Openers capture this, so the object must outlive them. Flags can still be changed after
// Openers is called, since they are read when an opener runs.
struct FakeTypers {
    bool xtestOpens = true;
    bool uinputOpens = true;
    bool waylandOpens = true;
    TyperReport uinputReport;
    std::vector<std::string> tried;  // "xtest :1", "uinput", "wayland", "qt"

    TyperOpeners Openers() {
        TyperOpeners openers;
        openers.xtest = [this](const char* display, std::string& error) -> std::unique_ptr<KeyActionSink> {
            // Building a std::string from a null pointer is undefined, so a missing display name
            // is written out as "(null)" instead.
            tried.push_back(std::string("xtest ") + (display ? display : "(null)"));
            if (!xtestOpens) error = "cannot open the X display";
            return xtestOpens ? std::make_unique<NamedSink>("xtest") : nullptr;
        };
        // The report is filled only on success and the error only on failure, so a test can tell
        // which of the two the program's message was built from.
        openers.uinput = [this](std::string& error, TyperReport& report) -> std::unique_ptr<KeyActionSink> {
            tried.push_back("uinput");
            if (!uinputOpens) error = "/dev/uinput: Permission denied";
            else report = uinputReport;
            return uinputOpens ? std::make_unique<NamedSink>("uinput") : nullptr;
        };
        openers.wayland = [this](std::string& error) -> std::unique_ptr<KeyActionSink> {
            tried.push_back("wayland");
            if (!waylandOpens) error = "the compositor lacks the virtual-keyboard protocol";
            return waylandOpens ? std::make_unique<NamedSink>("wayland") : nullptr;
        };
        // This opener has no error argument and no flag: it cannot fail here, which makes it the
        // last resort when the others are refused.
        openers.qt = [this]() -> std::unique_ptr<KeyActionSink> {
            tried.push_back("qt");
            return std::make_unique<NamedSink>("qt");
        };
        return openers;
    }
};

// The unchecked cast holds because the openers in these tests make nothing but NamedSink typers.
// The typer must not be null, so callers first assert that the exit status is 0.
std::string TyperName(const Backends& backends) {
    return static_cast<NamedSink&>(*backends.typer).name;
}

// The fields are the X display, the session type and the Wayland display. An empty string stands
// for a value the session does not have.
const Session X11{":1", "x11", ""};
const Session X11WithoutSessionType{":1", "", ""};
const Session Wayland{":0", "wayland", "wayland-0"};  // XWayland sets DISPLAY too
// The session type says "tty" although a Wayland display is there. The automatic choice must go by
// the display here, or it would take this for a plain console.
const Session WaylandFromTheConsole{":0", "tty", "wayland-1"};
const Session Console{"", "tty", ""};

// In each row, tried lists the openers in the order they are called, and its last entry is the
// typer that must be chosen. The rows without the protocol show the fallback: wayland refuses,
// then uinput is tried, and qt only when that fails too.
TEST(BackendChoiceTest, AutomaticTyperFollowsThePortAndTheSession) {
    struct Case {
        const char* name;
        bool realPort;
        Session session;
        bool waylandOpens;
        bool uinputOpens;
        std::vector<std::string> tried;
        bool notice;  // that keystrokes reach only this program
    };
    const Case cases[] = {
        {"simulated keyboard", false, X11, true, true, {"qt"}, false},
        {"real port on X11", true, X11, true, true, {"xtest :1"}, false},
        {"real port, X without session type", true, X11WithoutSessionType, true, true, {"xtest :1"}, false},
        {"real port on Wayland", true, Wayland, true, true, {"wayland"}, false},
        {"real port on Wayland started from the console", true, WaylandFromTheConsole, true, true, {"wayland"}, false},
        {"real port on Wayland without the protocol", true, Wayland, false, true, {"wayland", "uinput"}, false},
        {"real port on the console", true, Console, true, true, {"uinput"}, false},
        {"real port on Wayland without either", true, Wayland, false, false, {"wayland", "uinput", "qt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        // With ENOENT the parallel port cannot be opened, so the automatic port choice ends at the
        // simulated keyboard. Without it the recording system calls let the port open.
        if (!c.realPort) sys.openError = ENOENT;
        FakeTypers typers;
        typers.waylandOpens = c.waylandOpens;
        typers.uinputOpens = c.uinputOpens;
        // Empty options leave both port and typer to the automatic choice, so the session and the
        // openers alone decide the outcome.
        BackendChoice choice = ChooseBackends({}, sys, typers.Openers(), c.session);
        ASSERT_EQ(choice.exitStatus, 0);
        EXPECT_EQ(typers.tried, c.tried);
        // The recorded attempt may carry the display after a space, so it is cut there: "xtest :1"
        // gives "xtest". For "qt" find returns npos, and substr then keeps the whole word.
        EXPECT_EQ(TyperName(choice.backends), c.tried.back().substr(0, c.tried.back().find(' ')));
        // One single line must hold all three phrases: the limitation and both ways out of it. The
        // flag gathers over the messages, so the notice may stand anywhere among them, and rows
        // that expect none fail if it turns up.
        bool noticed = false;
        for (const std::string& line : choice.messages)
            noticed |= line.find("reach only this program's own windows") != std::string::npos &&
                       line.find("--typer xtest") != std::string::npos &&
                       line.find("/dev/uinput") != std::string::npos;
        EXPECT_EQ(noticed, c.notice);
    }
}

TEST(BackendChoiceTest, AutoPortWithoutParallelPortPracticesOnThePcKeys) {
    RecordingSyscalls sys;
    sys.openError = ENOENT;
    FakeTypers typers;
    BackendChoice choice = ChooseBackends({}, sys, typers.Openers(), X11);
    ASSERT_EQ(choice.exitStatus, 0);
    ASSERT_NE(choice.backends.simulated, nullptr);
    EXPECT_EQ(choice.backends.simulated, choice.backends.port.get());
    // One line, in words: where the practice keys type, and how to type
    // into every application; no notice about /dev/parport0.
    EXPECT_EQ(choice.messages,
              std::vector<std::string>{
                  "drev-keyboard: port: simulated keyboard (no parallel port: the practice keys F D S = A B C, "
                  "J K L = D E F type into this program's window, toggle key: Scroll Lock; --port keyboard types "
                  "into every application); typer: qt (into this program's own windows, where the practice keys "
                  "are read)"});

    // Asked for by name, the practice keys are not explained by a missing port.
    ProgramOptions simulated;
    simulated.port.kind = PortKind::Simulated;
    EXPECT_EQ(ChooseBackends(simulated, sys, typers.Openers(), X11).messages.front().find("no parallel port"),
              std::string::npos);
}

// A port named by the user that opens gives no notice, so the whole message list is one line. The
// null simulated pointer is what tells the caller that no practice keys are in play.
TEST(BackendChoiceTest, RealPortIsSaidInOneLine) {
    RecordingSyscalls sys;
    FakeTypers typers;
    ProgramOptions options;
    options.port = {PortKind::Ppdev, "/dev/parport1"};
    BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), X11);
    ASSERT_EQ(choice.exitStatus, 0);
    EXPECT_EQ(choice.backends.simulated, nullptr);
    EXPECT_EQ(choice.messages,
              std::vector<std::string>{"drev-keyboard: port: ppdev /dev/parport1; typer: xtest (X11 session)"});
}

// The line says why "auto" chose its typer, and what made it pass one over.
TEST(BackendChoiceTest, AutomaticTyperSaysWhy) {
    const struct {
        const char* name;
        Session session;
        bool waylandOpens;
        std::string typer;
    } cases[] = {
        {"Wayland", Wayland, true,
         "typer: wayland (Wayland session whose compositor offers the virtual-keyboard protocol)"},
        {"Wayland without the protocol", Wayland, false,
         "typer: uinput (Wayland session; cannot type through wayland: the compositor lacks the "
         "virtual-keyboard protocol)"},
        {"console", Console, true, "typer: uinput (no X11 or Wayland session)"},
    };
    // The port is named outright to keep port notices out of the list. That leaves exactly one
    // line, whose part after the semicolon differs from row to row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        FakeTypers typers;
        typers.waylandOpens = c.waylandOpens;
        ProgramOptions options;
        options.port = {PortKind::Ppdev, "/dev/parport0"};
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), c.session);
        ASSERT_EQ(choice.messages.size(), 1u);
        EXPECT_EQ(choice.messages[0], "drev-keyboard: port: ppdev /dev/parport0; " + c.typer);
    }
}

TEST(BackendChoiceTest, UinputNamesItsLayoutInTheLineAndWhatTheLayoutCannotType) {
    RecordingSyscalls sys;
    FakeTypers typers;
    typers.waylandOpens = false;  // GNOME
    // The first part of the report joins the reason inside the typer's brackets, after the words
    // on why wayland was passed over. Each entry of the second part becomes a notice line of its
    // own, with the program's prefix added.
    typers.uinputReport = {"keyboard layout de from GNOME's input sources",
                           {"the keyboard layout de has no key for {F13}; key-strings with them type nothing"}};
    ProgramOptions options;
    options.port = {PortKind::Ppdev, "/dev/parport1"};
    BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), Wayland);
    ASSERT_EQ(choice.exitStatus, 0);
    EXPECT_EQ(choice.messages,
              (std::vector<std::string>{
                  "drev-keyboard: port: ppdev /dev/parport1; typer: uinput (Wayland session; cannot type through "
                  "wayland: the compositor lacks the virtual-keyboard protocol; keyboard layout de from GNOME's "
                  "input sources)",
                  "drev-keyboard: notice: the keyboard layout de has no key for {F13}; key-strings with them "
                  "type nothing"}));
}

// A backend asked for by name has no fallback: if it fails, the one message is the error, the
// status is 1 and both backends stay empty. The port comes first, so the two rows with a failing
// port expect no typer to be tried.
TEST(BackendChoiceTest, ExplicitPortOrTyperThatFailsStopsWithStatusOne) {
    struct Case {
        const char* name;
        PortKind port;
        TyperKind typer;
        int openError;
        std::string message;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {"ppdev missing", PortKind::Ppdev, TyperKind::Auto, ENOENT,
         "drev-keyboard: cannot open the parallel port /dev/parport0: No such file or directory; "
         "load the ppdev module: sudo modprobe ppdev, or there is no parallel port; "
         "or use --port simulated",
         {}},
        {"direct refused", PortKind::Direct, TyperKind::Qt, 0,
         "drev-keyboard: cannot reach the I/O ports 0x378-0x37A: Operation not permitted; "
         "the direct port needs root or the capability CAP_SYS_RAWIO, and a kernel that is not "
         "locked down (as under Secure Boot); otherwise use --port ppdev; or use --port simulated",
         {}},
        {"xtest asked for", PortKind::Ppdev, TyperKind::XTest, 0,
         "drev-keyboard: cannot type through xtest: cannot open the X display", {"xtest :1"}},
        {"uinput asked for", PortKind::Ppdev, TyperKind::UInput, 0,
         "drev-keyboard: cannot type through uinput: /dev/uinput: Permission denied", {"uinput"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        sys.openError = c.openError;
        // The refusal of I/O port access is set for all rows but matters only for the direct port;
        // the ppdev rows depend on openError, where 0 lets the open succeed.
        sys.iopermError = EPERM;
        FakeTypers typers;
        typers.xtestOpens = typers.uinputOpens = false;
        ProgramOptions options;
        options.port.kind = c.port;
        options.typer = c.typer;
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), X11);
        EXPECT_EQ(choice.exitStatus, 1);
        EXPECT_EQ(choice.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(typers.tried, c.tried);
        EXPECT_FALSE(choice.backends.port);
        EXPECT_FALSE(choice.backends.typer);
    }
}

TEST(BackendChoiceTest, PracticeKeyboardRefusesTypersThatTypeThroughTheWindowSystem) {
    struct Case {
        const char* name;
        PortKind port;
        TyperKind typer;
        std::string message;
    };
    const std::string readBack =
        " cannot be used with the practice keyboard, which would read the keys it types back as chord keys; "
        "use --port keyboard to type with chords into every application, or --typer qt, or a chord keyboard on a "
        "parallel port";
    const Case cases[] = {
        {"simulated with xtest", PortKind::Simulated, TyperKind::XTest, "drev-keyboard: --typer xtest" + readBack},
        {"simulated with uinput", PortKind::Simulated, TyperKind::UInput, "drev-keyboard: --typer uinput" + readBack},
        {"simulated with wayland", PortKind::Simulated, TyperKind::Wayland, "drev-keyboard: --typer wayland" + readBack},
        {"no parallel port, xtest", PortKind::Auto, TyperKind::XTest, "drev-keyboard: --typer xtest" + readBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        sys.openError = ENOENT;
        FakeTypers typers;
        ProgramOptions options;
        options.port.kind = c.port;
        options.typer = c.typer;
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), X11);
        EXPECT_EQ(choice.exitStatus, 1);
        ASSERT_FALSE(choice.messages.empty());
        EXPECT_EQ(choice.messages.back(), c.message);
        EXPECT_TRUE(typers.tried.empty());
        EXPECT_FALSE(choice.backends.port);
    }
}

TEST(BackendChoiceTest, PortOpenedBeforeATyperFailsIsGivenBack) {
    RecordingSyscalls sys;
    FakeTypers typers;
    typers.uinputOpens = false;
    ProgramOptions options;
    options.port.kind = PortKind::Ppdev;
    options.typer = TyperKind::UInput;
    // The result is dropped at once, so by the next line whatever it held has been destroyed too.
    // The log must then show the claim undone in reverse: PPRELEASE before close, because a
    // descriptor that is already closed can no longer release the port.
    ChooseBackends(options, sys, typers.Openers(), X11);
    EXPECT_EQ(sys.log, (std::vector<std::string>{"open /dev/parport0", "PPCLAIM", "PPDATADIR 0",
                                                 "PPWDATA 255", "PPRELEASE", "close 7"}));
}

// A chord-key source that only says where it is and whether it still lives.
struct NamedSource : ChordKeySource {
    NamedSource(std::string place, bool& aliveFlag) : where(std::move(place)), alive(aliveFlag) { alive = true; }
    ~NamedSource() override { alive = false; }
    void Start(SourceEvents&) override {}
    void Service(int) override {}
    void Stop() override {}
    std::string Where() const override { return where; }
    bool ChordModeOn() const override { return true; }
    std::string where;
    bool& alive;
};

struct FakeSources {
    bool x11Opens = true;
    bool evdevOpens = true;
    bool alive = false;
    std::vector<std::string> tried;  // "practice scrolllock", "x11 :1 pause", "evdev pause"

    SourceOpeners Openers() {
        SourceOpeners openers;
        openers.practice = [this](SimulatedKeyboardPort&, ToggleKey toggle) -> std::unique_ptr<ChordKeySource> {
            tried.push_back("practice " + std::string(toggle.name));
            return std::make_unique<NamedSource>("the PC keyboard", alive);
        };
        openers.x11 = [this](SimulatedKeyboardPort&, ToggleKey toggle, const Session& session,
                             std::string& error) -> std::unique_ptr<ChordKeySource> {
            tried.push_back("x11 " + session.display + " " + std::string(toggle.name));
            if (!x11Opens) error = "the X server has no XInputExtension 2.2";
            return x11Opens ? std::make_unique<NamedSource>("every keyboard of the X11 session", alive) : nullptr;
        };
        openers.evdevKeyboards = [this](SimulatedKeyboardPort&, ToggleKey toggle, std::string& error) -> OpenedSource {
            tried.push_back("evdev " + std::string(toggle.name));
            if (!evdevOpens) {
                error = "cannot open /dev/input/event3: Permission denied";
                return {};
            }
            return {std::make_unique<NamedSource>("every keyboard in /dev/input", alive),
                    std::make_unique<NamedSink>("virtual keyboard"),
                    {"keyboard layout us", {"the layout us cannot type {F13}"}}};
        };
        openers.pad = [this](SimulatedKeyboardPort&, const std::string& device, const std::optional<ChordKeyCodes>& keys,
                             std::string& error) -> std::unique_ptr<ChordKeySource> {
            tried.push_back("pad " + device + (keys ? " " + KeyNames(*keys) : ""));
            if (!evdevOpens) {
                error = "cannot open " + device + ": No such file or directory";
                return nullptr;
            }
            return std::make_unique<NamedSource>("the chord pad " + device, alive);
        };
        return openers;
    }
};

TEST(BackendChoiceTest, KeyboardPortTakesTheSessionsKeyboard) {
    struct Case {
        const char* name;
        std::string port;  // after "keyboard"
        Session session;
        bool x11Opens;
        bool xtestOpens;
        std::vector<std::string> sourcesTried;
        std::vector<std::string> typersTried;
        std::vector<std::string> messages;
        TyperKind typer = TyperKind::Auto;
    };
    const Case cases[] = {
        {"keyboard in an X11 session", "", X11, true, true, {"x11 :1 pause"}, {"xtest :1"},
         {"drev-keyboard: port: keyboard:x11 (chord keys on every keyboard of the X11 session: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: xtest (X11 session)"}},
        // Its keys come from XWayland, which would read the uinput or wayland
        // typer's keys back as chord keys: xtest types into the same X server.
        {"keyboard:x11 even under Wayland, typing through the same X server", "x11", Wayland, true, true,
         {"x11 :0 pause"}, {"xtest :0"},
         {"drev-keyboard: port: keyboard:x11 (chord keys on every keyboard of the X11 session: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: xtest (--port keyboard:x11 reads the keys "
          "of XWayland's X server and types there: only X11 applications get the text)"}},
        {"keyboard in a Wayland session", "", Wayland, true, true, {"evdev pause"}, {},
         {"drev-keyboard: port: keyboard:evdev (chord keys on every keyboard in /dev/input: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: uinput (keyboard layout us)",
          "drev-keyboard: notice: the layout us cannot type {F13}"}},
        {"keyboard on the console", "", Console, true, true, {"evdev pause"}, {},
         {"drev-keyboard: port: keyboard:evdev (chord keys on every keyboard in /dev/input: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: uinput (keyboard layout us)",
          "drev-keyboard: notice: the layout us cannot type {F13}"}},
        {"keyboard:evdev even under X11", "evdev", X11, true, true, {"evdev pause"}, {},
         {"drev-keyboard: port: keyboard:evdev (chord keys on every keyboard in /dev/input: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: uinput (keyboard layout us)",
          "drev-keyboard: notice: the layout us cannot type {F13}"}},
        {"keyboard:evdev with --typer uinput types on its own virtual keyboard, opening no other", "evdev",
         Wayland, true, true, {"evdev pause"}, {},
         {"drev-keyboard: port: keyboard:evdev (chord keys on every keyboard in /dev/input: "
          "F D S = A B C, J K L = D E F; toggle key: Pause); typer: uinput (keyboard layout us)",
          "drev-keyboard: notice: the layout us cannot type {F13}"},
         TyperKind::UInput},
        {"the X11 source cannot be had", "x11", X11, false, true, {"x11 :1 pause"}, {},
         {"drev-keyboard: cannot take the chord keys of the PC keyboard (keyboard:x11): the X server "
          "has no XInputExtension 2.2"}},
        {"no typer for other applications: no falling back to this program's windows", "", X11, true,
         false, {"x11 :1 pause"}, {"xtest :1"},
         {"drev-keyboard: cannot type through xtest: cannot open the X display"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        FakeTypers typers;
        typers.xtestOpens = c.xtestOpens;
        FakeSources sources;
        sources.x11Opens = c.x11Opens;
        ProgramOptions options;
        options.port = {PortKind::Keyboard, c.port};
        options.toggleKey = *FindToggleKey("pause");
        options.typer = c.typer;
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), sources.Openers(), c.session);
        EXPECT_EQ(sources.tried, c.sourcesTried);
        EXPECT_EQ(typers.tried, c.typersTried);
        EXPECT_EQ(choice.messages, c.messages);
        const bool works = c.messages.front().find("port: keyboard:") != std::string::npos;
        EXPECT_EQ(choice.exitStatus, works ? 0 : 1);
        if (works && c.typersTried.empty()) {
            EXPECT_EQ(TyperName(choice.backends), "virtual keyboard") << "the source's own typer";
            EXPECT_EQ(choice.typerName, "uinput");
        }
        EXPECT_EQ(sources.alive, works) << "a source that is not used is given back at once";
        EXPECT_FALSE(choice.practice);
        EXPECT_TRUE(sys.log.empty()) << "no parallel port is touched";
    }
}

TEST(BackendChoiceTest, InputDevicesThatCannotBeHadOrTypedElsewhereStop) {
    struct Case {
        const char* name;
        PortChoice port;
        bool opens;
        TyperKind typer;
        std::string message;
        Session session = Wayland;
    };
    const Case cases[] = {
        {"keyboard:x11 typing through uinput, which it would read back", {PortKind::Keyboard, "x11"}, true,
         TyperKind::UInput,
         "drev-keyboard: --port keyboard:x11 with --typer uinput would take the keys this program types as chord "
         "keys (its virtual keyboard is one more keyboard of the session); use --typer xtest or leave --typer out",
         X11},
        {"the keyboards cannot be read", {PortKind::Keyboard, "evdev"}, false, TyperKind::Auto,
         "drev-keyboard: cannot take the chord keys of the PC keyboard (keyboard:evdev): cannot open "
         "/dev/input/event3: Permission denied"},
        {"the chord pad is missing", {PortKind::Evdev, "/dev/input/by-id/pad"}, false, TyperKind::Auto,
         "drev-keyboard: cannot open /dev/input/by-id/pad: No such file or directory"},
        {"keyboard:evdev typing through X11", {PortKind::Keyboard, "evdev"}, true, TyperKind::XTest,
         "drev-keyboard: --port keyboard:evdev types through its own virtual keyboard on /dev/uinput; use "
         "--typer uinput or leave --typer out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        FakeTypers typers;
        FakeSources sources;
        sources.evdevOpens = c.opens;
        sources.x11Opens = c.opens;
        ProgramOptions options;
        options.port = c.port;
        options.typer = c.typer;
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), sources.Openers(), c.session);
        EXPECT_EQ(choice.exitStatus, 1);
        EXPECT_EQ(choice.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(sources.alive) << "nothing stays taken";
        EXPECT_TRUE(typers.tried.empty());
        if (c.typer != TyperKind::Auto) {
            EXPECT_TRUE(sources.tried.empty()) << "refused before any device is taken";
        }
    }
}

// A chord pad is no keyboard that could read typed keys back, so its typer is chosen automatically
// from the session as for a parallel port. Unlike keyboard:evdev, its source brings no typer
// along.
TEST(BackendChoiceTest, ChordPadTypesWhereARealPortWould) {
    struct Case {
        Session session;
        std::string typer;
        std::string why;
    };
    for (const Case& c : {Case{X11, "xtest", "X11 session"},
                          Case{Wayland, "wayland", "Wayland session whose compositor offers the virtual-keyboard protocol"},
                          Case{Console, "uinput", "no X11 or Wayland session"}}) {
        SCOPED_TRACE(c.typer);
        RecordingSyscalls sys;
        FakeTypers typers;
        FakeSources sources;
        ProgramOptions options;
        options.port = {PortKind::Evdev, "/dev/input/by-id/pad"};
        // The six codes come back in the recorded attempt in the same order, which shows that they
        // reach the opener unchanged.
        options.keys = ChordKeyCodes{BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5};
        BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), sources.Openers(), c.session);
        ASSERT_EQ(choice.exitStatus, 0);
        EXPECT_FALSE(choice.practice);
        EXPECT_EQ(sources.tried,
                  std::vector<std::string>{"pad /dev/input/by-id/pad BTN_0 BTN_1 BTN_2 BTN_3 BTN_4 BTN_5"});
        EXPECT_EQ(TyperName(choice.backends), c.typer);
        EXPECT_EQ(choice.messages, std::vector<std::string>{"drev-keyboard: port: evdev /dev/input/by-id/pad (chord "
                                                            "keys on the chord pad /dev/input/by-id/pad); typer: " +
                                                            c.typer + " (" + c.why + ")"});
        EXPECT_TRUE(ReadsInputDevices(options, c.session));
    }
}

// The answer depends on the port and, for a keyboard port with an empty device, on the session as
// well: the same options give true on the console and false under X11. No openers are needed,
// since the function works from options and session alone.
TEST(BackendChoiceTest, OnlyInputDevicesAreReadWithoutADesktop) {
    ProgramOptions options;
    const std::pair<PortChoice, bool> cases[] = {
        {{PortKind::Evdev, "/dev/input/event5"}, true}, {{PortKind::Keyboard, "evdev"}, true},
        {{PortKind::Keyboard, ""}, true},  // on the console, keyboard means keyboard:evdev
        {{PortKind::Keyboard, "x11"}, false},           {{PortKind::Simulated, "/dev/parport0"}, false},
        {{PortKind::Ppdev, "/dev/parport0"}, false},
    };
    for (const auto& [port, reads] : cases) {
        options.port = port;
        EXPECT_EQ(ReadsInputDevices(options, Console), reads) << port.device;
    }
    options.port = {PortKind::Keyboard, ""};
    EXPECT_FALSE(ReadsInputDevices(options, X11));
}

// The practice keys are served by a source like the others, opened with the default toggle key
// because the options name none. The practice flag sets this case apart from a keyboard or pad
// source, for which the other tests expect false.
TEST(BackendChoiceTest, PracticeKeyboardIsTheSimulatedKeyboardsSource) {
    RecordingSyscalls sys;
    FakeTypers typers;
    FakeSources sources;
    ProgramOptions options;
    options.port.kind = PortKind::Simulated;
    BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), sources.Openers(), X11);
    ASSERT_EQ(choice.exitStatus, 0);
    EXPECT_TRUE(choice.practice);
    EXPECT_EQ(sources.tried, std::vector<std::string>{"practice scrolllock"});
    EXPECT_EQ(typers.tried, std::vector<std::string>{"qt"});
    EXPECT_TRUE(sources.alive);

    options.port.kind = PortKind::Ppdev;  // a real port has no source
    // A fresh set of fakes is needed because sources.tried already holds the practice attempt and
    // its flag belongs to the first choice, which is still alive here.
    FakeSources none;
    BackendChoice real = ChooseBackends(options, sys, typers.Openers(), none.Openers(), X11);
    EXPECT_TRUE(none.tried.empty());
    EXPECT_FALSE(real.backends.source);
    EXPECT_FALSE(real.practice);
}

}  // namespace
}  // namespace drev
