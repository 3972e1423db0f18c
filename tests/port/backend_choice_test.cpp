// The choice of port and typer at start-up, with stand-in typers and port
// system calls: which backends are used, what is said, and when the
// program stops before any window opens.
#include "backend_choice.h"
#include "recording_syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace drev {
namespace {

using testing::RecordingSyscalls;

// A typer that only remembers which opener made it.
struct NamedSink : KeyActionSink {
    explicit NamedSink(std::string name) : name(std::move(name)) {}
    void Perform(const KeyActions&) override {}
    std::string name;
};

struct FakeTypers {
    bool xtestOpens = true;
    bool uinputOpens = true;
    std::vector<std::string> tried;  // "xtest :1", "uinput", "qt"

    TyperOpeners Openers() {
        TyperOpeners openers;
        openers.xtest = [this](const char* display, std::string& error) -> std::unique_ptr<KeyActionSink> {
            tried.push_back(std::string("xtest ") + (display ? display : "(null)"));
            if (!xtestOpens) error = "cannot open the X display";
            return xtestOpens ? std::make_unique<NamedSink>("xtest") : nullptr;
        };
        openers.uinput = [this](std::string& error) -> std::unique_ptr<KeyActionSink> {
            tried.push_back("uinput");
            if (!uinputOpens) error = "/dev/uinput: Permission denied";
            return uinputOpens ? std::make_unique<NamedSink>("uinput") : nullptr;
        };
        openers.qt = [this]() -> std::unique_ptr<KeyActionSink> {
            tried.push_back("qt");
            return std::make_unique<NamedSink>("qt");
        };
        return openers;
    }
};

std::string TyperName(const Backends& backends) {
    return static_cast<NamedSink&>(*backends.typer).name;
}

const Session X11{":1", "x11"};
const Session X11WithoutSessionType{":1", ""};
const Session Wayland{":0", "wayland"};  // XWayland sets DISPLAY too
const Session Console{"", "tty"};

TEST(BackendChoiceTest, AutomaticTyperFollowsThePortAndTheSession) {
    struct Case {
        const char* name;
        bool realPort;
        Session session;
        bool uinputOpens;
        std::vector<std::string> tried;
        bool notice;  // that keystrokes reach only this program
    };
    const Case cases[] = {
        {"simulated keyboard", false, X11, true, {"qt"}, false},
        {"real port on X11", true, X11, true, {"xtest :1"}, false},
        {"real port, X without session type", true, X11WithoutSessionType, true, {"xtest :1"}, false},
        {"real port on Wayland", true, Wayland, true, {"uinput"}, false},
        {"real port on the console", true, Console, true, {"uinput"}, false},
        {"real port on Wayland without uinput", true, Wayland, false, {"uinput", "qt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSyscalls sys;
        if (!c.realPort) sys.openError = ENOENT;
        FakeTypers typers;
        typers.uinputOpens = c.uinputOpens;
        BackendChoice choice = ChooseBackends({}, sys, typers.Openers(), c.session);
        ASSERT_EQ(choice.exitStatus, 0);
        EXPECT_EQ(typers.tried, c.tried);
        EXPECT_EQ(TyperName(choice.backends), c.tried.back().substr(0, c.tried.back().find(' ')));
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
    ASSERT_EQ(choice.messages.size(), 2u);
    EXPECT_TRUE(choice.messages[0].starts_with("drev-keyboard: notice: cannot open the parallel "
                                               "port /dev/parport0: No such file or directory"))
        << choice.messages[0];
    EXPECT_EQ(choice.messages[1],
              "drev-keyboard: port: simulated keyboard (chord keys on the PC keyboard: "
              "F D S = A B C, J K L = D E F); typer: qt");
}

TEST(BackendChoiceTest, RealPortIsSaidInOneLine) {
    RecordingSyscalls sys;
    FakeTypers typers;
    ProgramOptions options;
    options.port = {PortKind::Ppdev, "/dev/parport1"};
    BackendChoice choice = ChooseBackends(options, sys, typers.Openers(), X11);
    ASSERT_EQ(choice.exitStatus, 0);
    EXPECT_EQ(choice.backends.simulated, nullptr);
    EXPECT_EQ(choice.messages,
              std::vector<std::string>{"drev-keyboard: port: ppdev /dev/parport1; typer: xtest"});
}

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
         "the direct port needs root or the capability CAP_SYS_RAWIO; without them use "
         "--port ppdev; or use --port simulated",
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
        "use --typer qt, or a chord keyboard on a parallel port";
    const Case cases[] = {
        {"simulated with xtest", PortKind::Simulated, TyperKind::XTest, "drev-keyboard: --typer xtest" + readBack},
        {"simulated with uinput", PortKind::Simulated, TyperKind::UInput, "drev-keyboard: --typer uinput" + readBack},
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
    ChooseBackends(options, sys, typers.Openers(), X11);
    EXPECT_EQ(sys.log, (std::vector<std::string>{"open /dev/parport0", "PPCLAIM", "PPRELEASE", "close 7"}));
}

}  // namespace
}  // namespace drev
