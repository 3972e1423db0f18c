// The --port values and what opening each of them does.
#include "port_choice.h"
#include "recording_syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace drev {
namespace {

using testing::RecordingSyscalls;

TEST(ParsePortChoiceTest, ReadsEveryValidValueAndRefusesTheRest) {
    struct Case {
        const char* value;
        std::optional<PortChoice> expected;
    };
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
        {"ppdev:", std::nullopt},
        {"evdev:", std::nullopt},
        {"evdev", std::nullopt},
        {"", std::nullopt},
        {"Auto", std::nullopt},
        {"direct:0x378", std::nullopt},
        {"ppdev/dev/parport1", std::nullopt},
        {"lpt1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePortChoice(c.value), c.expected) << c.value;
}

TEST(OpenChosenPortTest, AutoUsesTheDefaultDeviceWhenItCanBeClaimed) {
    RecordingSyscalls sys;
    OpenedPort opened = OpenChosenPort(PortChoice{}, sys);
    ASSERT_TRUE(opened.port);
    EXPECT_EQ(opened.simulated, nullptr);
    EXPECT_EQ(opened.description, "ppdev /dev/parport0");
    EXPECT_EQ(opened.notice, "");
    EXPECT_EQ(sys.log, (std::vector<std::string>{"open /dev/parport0", "PPCLAIM"}));
}

TEST(OpenChosenPortTest, AutoFallsBackToTheSimulatedKeyboardAndSaysWhy) {
    for (int claimError : {0, EBUSY}) {
        RecordingSyscalls sys;
        sys.openError = claimError ? 0 : ENOENT;
        sys.claimError = claimError;
        OpenedPort opened = OpenChosenPort(PortChoice{}, sys);
        ASSERT_TRUE(opened.port);
        EXPECT_EQ(opened.simulated, opened.port.get());
        EXPECT_EQ(opened.description, "simulated keyboard");
        EXPECT_NE(opened.notice.find("/dev/parport0"), std::string::npos) << opened.notice;
        EXPECT_EQ(opened.error, "");
    }
}

TEST(OpenChosenPortTest, ExplicitRealPortThatFailsGivesNoPortButTheReason) {
    const PortChoice choices[] = {{PortKind::Ppdev, "/dev/parport3"}, {PortKind::Direct, ""}};
    for (const PortChoice& choice : choices) {
        RecordingSyscalls sys;
        sys.openError = ENOENT;
        sys.iopermError = EPERM;
        OpenedPort opened = OpenChosenPort(choice, sys);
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
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{PortKind::Simulated, ""}, "simulated keyboard", {}},
        {{PortKind::Ppdev, "/dev/parport2"}, "ppdev /dev/parport2", {"open /dev/parport2", "PPCLAIM"}},
        {{PortKind::Direct, ""}, "direct I/O ports 0x378-0x37A", {"ioperm 888 3 1"}},
        {{PortKind::Keyboard, "x11"}, "keyboard:x11", {}},
        {{PortKind::Keyboard, ""}, "keyboard", {}},
    };
    for (const Case& c : cases) {
        RecordingSyscalls sys;
        OpenedPort opened = OpenChosenPort(c.choice, sys);
        ASSERT_TRUE(opened.port) << c.description;
        EXPECT_EQ(opened.description, c.description);
        EXPECT_EQ(opened.simulated != nullptr,
                  c.choice.kind == PortKind::Simulated || c.choice.kind == PortKind::Keyboard);
        EXPECT_EQ(sys.log, c.calls) << c.description;
    }
}

}  // namespace
}  // namespace drev
