// The --port values and what opening each of them does.
#include "platform/port/port_choice.h"
#include "tests/port/recording_syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>

namespace drev {

// Failure reports show the choice, not its bytes.
void PrintTo(const PortChoice& choice, std::ostream* out) {
    *out << "{kind " << static_cast<int>(choice.kind) << ", " << choice.device << ", address "
         << choice.address << ", settle " << choice.settleMicroseconds << " us}";
}

namespace {

using testing::RecordingSyscalls;

// Expected values that omit the address or settling time carry the defaults from PortChoice, and
// the comparison covers the whole optional. A parser that accepts a value but disturbs a field the
// user didn't name therefore fails as well.
TEST(ParsePortChoiceTest, ReadsEveryValidValueAndRefusesTheRest) {
    struct Case {
        const char* value;
        // An empty optional means the value is refused; there is no partial result to inspect.
        std::optional<PortChoice> expected;
    };
    // Only the first colon separates kind from argument, so /dev/my:port keeps its own. Accepted
    // addresses run from 0x100 to 0xFFFC and are all multiples of 4: 0x379 leaves remainder 1 and
    // is refused, while 0xFC and 0x10000 are multiples of 4 that fail on range alone. 0x100000378
    // has 0x378 in its low 32 bits, so it catches a parser that cuts the number short before
    // checking the range.
    const Case cases[] = {
        {"auto", PortChoice{PortKind::Auto, "/dev/parport0"}},
        {"simulated", PortChoice{PortKind::Simulated, "/dev/parport0"}},
        {"ppdev", PortChoice{PortKind::Ppdev, "/dev/parport0"}},
        {"ppdev:/dev/parport1", PortChoice{PortKind::Ppdev, "/dev/parport1"}},
        {"ppdev:/dev/my:port", PortChoice{PortKind::Ppdev, "/dev/my:port"}},
        {"direct", PortChoice{PortKind::Direct, "/dev/parport0"}},
        {"evdev:/dev/input/by-id/usb-Pad-event-kbd",
         PortChoice{PortKind::Evdev, "/dev/input/by-id/usb-Pad-event-kbd"}},
        {"keyboard", PortChoice{PortKind::Keyboard, ""}},
        {"keyboard:x11", PortChoice{PortKind::Keyboard, "x11"}},
        {"keyboard:evdev", PortChoice{PortKind::Keyboard, "evdev"}},
        {"keyboard:", std::nullopt},
        {"keyboard:wayland", std::nullopt},
        {"direct:0x378", PortChoice{PortKind::Direct, "/dev/parport0", 0x378}},
        {"direct:0x278", PortChoice{PortKind::Direct, "/dev/parport0", 0x278}},
        {"direct:0x3bc", PortChoice{PortKind::Direct, "/dev/parport0", 0x3BC}},
        {"direct:0XD010", PortChoice{PortKind::Direct, "/dev/parport0", 0xD010}},
        {"direct:0x100", PortChoice{PortKind::Direct, "/dev/parport0", 0x100}},   // lowest
        {"direct:0xFFFC", PortChoice{PortKind::Direct, "/dev/parport0", 0xFFFC}}, // highest
        {"direct:0x0378", PortChoice{PortKind::Direct, "/dev/parport0", 0x378}},
        {"ppdev:", std::nullopt},
        {"evdev:", std::nullopt},
        {"evdev", std::nullopt},
        {"", std::nullopt},
        {"Auto", std::nullopt},
        {"direct:", std::nullopt},
        {"direct:378", std::nullopt},      // not marked as hexadecimal
        {"direct:888", std::nullopt},      // decimal
        {"direct:0x", std::nullopt},
        {"direct:0x37g", std::nullopt},
        {"direct:0x378 ", std::nullopt},
        {"direct:0x-378", std::nullopt},
        {"direct:0x+378", std::nullopt},
        {"direct:0x379", std::nullopt},    // the status register, not the first one
        {"direct:0x37A", std::nullopt},
        {"direct:0x64", std::nullopt},     // the keyboard controller
        {"direct:0xFC", std::nullopt},     // below 0x100
        {"direct:0xFFFD", std::nullopt},
        {"direct:0x10000", std::nullopt},  // beyond the I/O space
        {"direct:0x100000378", std::nullopt},
        {"direct0x378", std::nullopt},
        {"ppdev/dev/parport1", std::nullopt},
        {"lpt1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePortChoice(c.value), c.expected) << c.value;
}

TEST(OpenChosenPortTest, AutoUsesTheDefaultDeviceWhenItCanBeClaimed) {
    RecordingSyscalls sys;
    OpenedPort opened = OpenChosenPort(PortChoice{}, sys);
    // Stops the test here, since the checks below describe a port that did open.
    ASSERT_TRUE(opened.port);
    EXPECT_EQ(opened.simulated, nullptr);
    EXPECT_EQ(opened.description, "ppdev /dev/parport0");
    EXPECT_EQ(opened.notice, "");
    // The whole log is compared, so an extra call or a changed order fails. The claim has to come
    // before PPDATADIR because ppdev refuses port operations on an unclaimed port; direction 0
    // turns the data line drivers on for output.
    EXPECT_EQ(sys.log, (std::vector<std::string>{"open /dev/parport0", "PPCLAIM", "PPDATADIR 0"}));
}

// A port that is there but cannot be had is worth a notice; a PC without
// any parallel port, the usual case, is not.
TEST(OpenChosenPortTest, AutoFallsBackToTheSimulatedKeyboardAndSaysWhy) {
    struct Case {
        // An error of 0 lets that call succeed, so the EBUSY row gets past the open and fails only
        // at the claim.
        int openError;
        int claimError;
        bool noParallelPort;
    };
    for (const Case c : {Case{ENOENT, 0, true}, Case{0, EBUSY, false}, Case{EACCES, 0, false}}) {
        RecordingSyscalls sys;
        sys.openError = c.openError;
        sys.claimError = c.claimError;
        OpenedPort opened = OpenChosenPort(PortChoice{}, sys);
        ASSERT_TRUE(opened.port);
        // The simulated pointer is a second view of the object that port owns, so it must not be
        // deleted separately or used after port is gone.
        EXPECT_EQ(opened.simulated, opened.port.get());
        EXPECT_EQ(opened.description, "simulated keyboard");
        EXPECT_EQ(opened.noParallelPort, c.noParallelPort);
        // The notice must name the device exactly when a port exists but can't be had: the EBUSY
        // and EACCES rows need the path in it, the ENOENT row must not have it.
        EXPECT_EQ(opened.notice.find("/dev/parport0") != std::string::npos, !c.noParallelPort) << opened.notice;
        // Falling back counts as success, so the reason belongs in the notice and the error stays
        // empty.
        EXPECT_EQ(opened.error, "");
    }
}

TEST(OpenChosenPortTest, ExplicitRealPortThatFailsGivesNoPortButTheReason) {
    const PortChoice choices[] = {{PortKind::Ppdev, "/dev/parport3"}, {PortKind::Direct, ""}};
    for (const PortChoice& choice : choices) {
        RecordingSyscalls sys;
        // Both errors are set for both choices, and each choice meets its own: ppdev fails at the
        // open, direct access at ioperm.
        sys.openError = ENOENT;
        sys.iopermError = EPERM;
        OpenedPort opened = OpenChosenPort(choice, sys);
        // Unlike Auto, a port the user asked for by name is never replaced by the simulated
        // keyboard.
        EXPECT_FALSE(opened.port);
        EXPECT_EQ(opened.simulated, nullptr);
        EXPECT_TRUE(opened.error.ends_with("or use --port simulated")) << opened.error;
        if (choice.kind == PortKind::Ppdev) {
            EXPECT_NE(opened.error.find("/dev/parport3"), std::string::npos) << opened.error;
        }
    }
}

TEST(OpenChosenPortTest, ExplicitChoicesOpenTheirOwnBackend) {
    struct Case {
        PortChoice choice;
        const char* description;
        // An empty list means that opening this backend makes no call through the recorder.
        std::vector<std::string> calls;
    };
    // Direct access asks for three ports from the base address: 0xD010 is 53264, and its control
    // register is 53264 + 2 = 53266. That register is read before it is written so that the other
    // bits survive: 255 with bit 5 (32) cleared gives 223. Bit 5 is the direction bit, and
    // clearing it makes the data lines outputs.
    const Case cases[] = {
        {{PortKind::Simulated, ""}, "simulated keyboard", {}},
        {{PortKind::Keyboard, "x11"}, "keyboard:x11", {}},
        {{PortKind::Keyboard, ""}, "keyboard", {}},
        {{PortKind::Evdev, "/dev/input/event5"}, "evdev /dev/input/event5", {}},
        {{PortKind::Ppdev, "/dev/parport2"},
         "ppdev /dev/parport2",
         {"open /dev/parport2", "PPCLAIM", "PPDATADIR 0"}},
        {{PortKind::Direct, ""},
         "direct I/O ports 0x378-0x37A",
         {"ioperm 888 3 1", "inb 890", "outb 204 890"}},
        {{PortKind::Direct, "", 0xD010},
         "direct I/O ports 0xD010-0xD012",
         {"ioperm 53264 3 1", "inb 53266", "outb 223 53266"}},  // read 0xFF, bit 5 cleared
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps one backend's calls out of the next one's log.
        RecordingSyscalls sys;
        OpenedPort opened = OpenChosenPort(c.choice, sys);
        ASSERT_TRUE(opened.port) << c.description;
        EXPECT_EQ(opened.description, c.description);
        // The keyboard and evdev backends also hand out the simulated pointer; with ppdev and
        // direct access it stays null.
        EXPECT_EQ(opened.simulated != nullptr,
                  c.choice.kind == PortKind::Simulated || c.choice.kind == PortKind::Keyboard ||
                      c.choice.kind == PortKind::Evdev);
        EXPECT_EQ(sys.log, c.calls) << c.description;
    }
}

TEST(OpenChosenPortTest, TheSettlingTimeReachesEveryRealPort) {
    // The settling time is the fourth member, so the address has to be spelled out to reach it.
    // With no errors set in the recorder, Auto ends up on the real ppdev port.
    const PortChoice choices[] = {
        {PortKind::Auto, "/dev/parport0", DefaultDirectAddress, 7},
        {PortKind::Ppdev, "/dev/parport1", DefaultDirectAddress, 7},
        {PortKind::Direct, "", DefaultDirectAddress, 7},
    };
    for (const PortChoice& choice : choices) {
        RecordingSyscalls sys;
        OpenedPort opened = OpenChosenPort(choice, sys);
        ASSERT_TRUE(opened.port) << opened.error;
        // Drops the calls made while opening, so that index 1 below is the wait between the write
        // and the read.
        sys.log.clear();
        opened.port->vbOut(DataRegister, 254);
        opened.port->vbInp(StatusRegister);
        // Must stop the test on a mismatch, because log[1] would be read out of bounds if fewer
        // than two calls were recorded.
        ASSERT_EQ(sys.log.size(), 3u) << opened.description;
        EXPECT_EQ(sys.log[1], "wait 7 us") << opened.description;
    }
}

}  // namespace
}  // namespace drev
