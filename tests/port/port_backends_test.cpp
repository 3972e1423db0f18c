// The ppdev and direct backends through their system-call seam: the exact
// calls of a poll tick and of the port monitor's reads, opening and closing,
// and the messages when the port cannot be had.
#include "direct_port.h"
#include "engine_world.h"
#include "ppdev_port.h"
#include "recording_syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>

namespace drev {
namespace {

using testing::RecordingSyscalls;
using testing::StartedEngine;
using Log = std::vector<std::string>;

// How one backend opens, and how its register accesses appear in the log.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Port>(RecordingSyscalls&, std::string&)> open;
    std::function<std::string(int value)> writeData;
    std::function<std::string(int port)> read;
};

const Backend Ppdev{
    "ppdev",
    [](RecordingSyscalls& sys, std::string& error) -> std::unique_ptr<Port> {
        return PpdevPort::Open("/dev/parport0", sys, error);
    },
    [](int value) { return "PPWDATA " + std::to_string(value); },
    [](int port) -> std::string {
        return port == 888 ? "PPRDATA" : port == 889 ? "PPRSTATUS" : "PPRCONTROL";
    },
};

const Backend Direct{
    "direct",
    [](RecordingSyscalls& sys, std::string& error) -> std::unique_ptr<Port> {
        return DirectPort::Open(sys, error);
    },
    [](int value) { return "outb " + std::to_string(value) + " 888"; },
    [](int port) { return "inb " + std::to_string(port); },
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const Backend& testCase, std::ostream* out) { *out << testCase.name; }

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string error;
        port = GetParam().open(sys, error);
        ASSERT_TRUE(port) << error;
        sys.log.clear();
    }
    RecordingSyscalls sys;
    std::unique_ptr<Port> port;
};

TEST_P(BackendTest, PollTickWritesEachLinePatternAndReadsStatusRightAfter) {
    StartedEngine started(*port);
    sys.log.clear();
    started.engine.PollTick();

    Log expected;
    for (int pass = 0; pass < 2; ++pass)
        for (int pattern : {254, 253, 251, 247, 239, 223}) {
            expected.push_back(GetParam().writeData(pattern));
            expected.push_back(GetParam().read(889));
        }
    EXPECT_EQ(sys.log, expected);
}

TEST_P(BackendTest, ChordHeldOnTheWiredKeyboardIsTyped) {
    StartedEngine started(*port);
    sys.keyboard.SetSwitch(1, true);  // A
    sys.keyboard.SetSwitch(4, true);  // D
    started.Ticks(3);
    sys.keyboard.OpenAllSwitches();
    started.Ticks(1);
    EXPECT_EQ(started.world.typed, std::vector<Cp1252String>{"{UP}"});
}

TEST_P(BackendTest, PortMonitorReadsEachRegisterOnceAndNothingElse) {
    StartedEngine started(*port);
    sys.keyboard.SetSwitch(6, true);  // F: its line stays low between ticks
    started.Ticks(1);
    sys.log.clear();

    EXPECT_EQ(port->vbInp(888), 223);
    EXPECT_EQ(port->vbInp(890), SimulatedKeyboardPort::IdleControl);
    EXPECT_EQ(port->vbInp(889) & 8, 0);
    EXPECT_EQ(sys.log, (Log{GetParam().read(888), GetParam().read(890), GetParam().read(889)}));
}

TEST_P(BackendTest, AddressesBesideTheThreeRegistersAreNotTouched) {
    EXPECT_EQ(port->vbInp(0x3BC), 0xFF);
    port->vbOut(0x3BC, 0);
    port->vbOut(889, 0);  // the status register is read-only
    EXPECT_EQ(sys.log, Log{});
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::Values(Ppdev, Direct),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PpdevPortTest, ClaimsOnOpenAndReleasesAndClosesOnDestruction) {
    RecordingSyscalls sys;
    std::string error;
    auto port = PpdevPort::Open("/dev/parport1", sys, error);
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(port->Device(), "/dev/parport1");
    port->vbOut(890, 0x0C);
    port.reset();
    EXPECT_EQ(sys.log, (Log{"open /dev/parport1", "PPCLAIM", "PPWCONTROL 12", "PPRELEASE", "close 7"}));
}

TEST(PpdevPortTest, FailedReadLooksLikeOpenLinesSoNoKeyIsSeenDown) {
    RecordingSyscalls sys;
    std::string error;
    auto port = PpdevPort::Open("/dev/parport0", sys, error);
    ASSERT_TRUE(port) << error;
    StartedEngine started(*port);
    sys.keyboard.SetSwitch(1, true);
    sys.readError = EIO;
    started.Ticks(1);
    EXPECT_EQ(started.engine.AnyKeyDown, 0);
    EXPECT_EQ(port->vbInp(888), 0xFF);
}

TEST(DirectPortTest, AsksForTheThreeAddressesAndGivesThemBack) {
    RecordingSyscalls sys;
    std::string error;
    auto port = DirectPort::Open(sys, error);
    ASSERT_TRUE(port) << error;
    port->vbOut(888, 0x1FE);  // only the low byte goes out
    port.reset();
    EXPECT_EQ(sys.log, (Log{"ioperm 888 3 1", "outb 254 888", "ioperm 888 3 0"}));
}

// Every refusal: one line naming what was tried, the system's reason and
// the fix, ending with the way out that needs no port.
struct Refusal {
    const char* name;
    int openError, claimError, iopermError;
    bool direct;
    const char* subject;  // the device or the ports
    int reason;           // errno whose strerror text must appear
    const char* fix;
    Log calls;            // what was done, so nothing is left open or claimed
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const Refusal& testCase, std::ostream* out) { *out << testCase.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, SaysWhatWhyAndHowToFixInOneLine) {
    const Refusal& refusal = GetParam();
    RecordingSyscalls sys;
    sys.openError = refusal.openError;
    sys.claimError = refusal.claimError;
    sys.iopermError = refusal.iopermError;
    std::string error;
    const bool opened = refusal.direct ? DirectPort::Open(sys, error) != nullptr
                                       : PpdevPort::Open("/dev/parport0", sys, error) != nullptr;
    ASSERT_FALSE(opened);
    EXPECT_NE(error.find(refusal.subject), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(refusal.reason)), std::string::npos) << error;
    EXPECT_NE(error.find(refusal.fix), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("or use --port simulated")) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(sys.log, refusal.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        Refusal{"Missing", ENOENT, 0, 0, false, "/dev/parport0", ENOENT,
                "load the ppdev module: sudo modprobe ppdev", {"open /dev/parport0"}},
        Refusal{"NoPortBehindDevice", ENXIO, 0, 0, false, "/dev/parport0", ENXIO,
                "or there is no parallel port", {"open /dev/parport0"}},
        Refusal{"Denied", EACCES, 0, 0, false, "/dev/parport0", EACCES,
                "join the group lp: sudo adduser $USER lp, then log in again",
                {"open /dev/parport0"}},
        Refusal{"Busy", 0, EBUSY, 0, false, "/dev/parport0", EBUSY, "unload lp: sudo rmmod lp",
                {"open /dev/parport0", "PPCLAIM", "close 7"}},
        Refusal{"ClaimFailsOtherwise", 0, EINTR, 0, false, "cannot claim", EINTR, "",
                {"open /dev/parport0", "PPCLAIM", "close 7"}},
        Refusal{"DirectNotPermitted", 0, 0, EPERM, true, "0x378-0x37A", EPERM,
                "needs root or the capability CAP_SYS_RAWIO", {"ioperm 888 3 1"}},
        Refusal{"DirectOnMachineWithoutIoPorts", 0, 0, ENOSYS, true, "0x378-0x37A", ENOSYS,
                "use --port ppdev", {"ioperm 888 3 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusalMessageTest, ReadsAsOneSentence) {
    RecordingSyscalls sys;
    sys.openError = ENOENT;
    std::string error;
    PpdevPort::Open("/dev/parport0", sys, error);
    EXPECT_EQ(error,
              "cannot open the parallel port /dev/parport0: No such file or directory; "
              "load the ppdev module: sudo modprobe ppdev, or there is no parallel port; "
              "or use --port simulated");
}

}  // namespace
}  // namespace drev
