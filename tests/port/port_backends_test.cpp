// The ppdev and direct backends through their system-call seam: the exact
// calls of a poll tick and of the port monitor's reads, the state they put
// the port in at open and leave it in at exit, and the messages when the
// port cannot be had.
#include "platform/port/direct/direct_port.h"
#include "tests/port/engine_world.h"
#include "platform/port/ppdev/ppdev_port.h"
#include "tests/port/recording_syscalls.h"

#include "platform/process/key_release_guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

namespace drev {
namespace {

using testing::RecordingSyscalls;
using testing::StartedEngine;
using Log = std::vector<std::string>;

// How one backend opens, how its register accesses appear in the log, and
// what it does to the port at open and at exit.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Port>(RecordingSyscalls&, unsigned settle, std::string&)> open;
    std::function<std::string(int value)> writeData;
    std::function<std::string(int port)> read;
    Log openCalls;
    Log closeCalls;
};

const Backend Ppdev{
    "ppdev",
    [](RecordingSyscalls& sys, unsigned settle, std::string& error) -> std::unique_ptr<Port> {
        return PpdevPort::Open("/dev/parport0", settle, sys, error);
    },
    [](int value) { return "PPWDATA " + std::to_string(value); },
    [](int port) -> std::string {
        return port == 888 ? "PPRDATA" : port == 889 ? "PPRSTATUS" : "PPRCONTROL";
    },
    {"open /dev/parport0", "PPCLAIM", "PPDATADIR 0"},  // data lines out
    {"PPWDATA 255", "PPRELEASE", "close 7"},           // no line left low
};

const Backend Direct{
    "direct",
    [](RecordingSyscalls& sys, unsigned settle, std::string& error) -> std::unique_ptr<Port> {
        return DirectPort::Open(DefaultDirectAddress, settle, sys, error);
    },
    [](int value) { return "outb " + std::to_string(value) + " 888"; },
    [](int port) { return "inb " + std::to_string(port); },
    {"ioperm 888 3 1", "inb 890", "outb 204 890"},  // 0xCC has the direction bit clear already
    {"outb 255 888", "ioperm 888 3 0"},
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const Backend& testCase, std::ostream* out) { *out << testCase.name; }

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void Open(unsigned settle = DefaultSettleMicroseconds) {
        std::string error;
        port = GetParam().open(sys, settle, error);
        ASSERT_TRUE(port) << error;
    }
    void SetUp() override {
        Open();
        sys.log.clear();
    }
    // The 24 port calls of one tick with these keys held (weights summed),
    // following a tick with the same keys: before each status read, a wait
    // if the key on the line driven before is held.
    Log TickCalls(int heldChord, unsigned settle) const {
        Log calls;
        int previousLine = 5;  // F's, left driven by the tick before
        for (int pass = 0; pass < 2; ++pass)
            for (int line = 0; line < 6; ++line) {
                calls.push_back(GetParam().writeData(255 ^ (1 << line)));
                if (settle > 0 && (heldChord & (1 << previousLine)) != 0)
                    calls.push_back("wait " + std::to_string(settle) + " us");
                calls.push_back(GetParam().read(889));
                previousLine = line;
            }
        return calls;
    }
    RecordingSyscalls sys;
    std::unique_ptr<Port> port;
};

TEST_P(BackendTest, PollTickWaitsWhereAHeldKeyLeavesTheReturnLineToRise) {
    struct Case {
        unsigned settle;
        int heldChord;  // A = 1 ... F = 32
    };
    const Case cases[] = {
        {DefaultSettleMicroseconds, 0},  // idle: no wait at all
        {DefaultSettleMicroseconds, 1},  // A: before B's read in each pass
        {25, 1 + 32},                    // A and F: before B's and, after F, A's
        {DefaultSettleMicroseconds, 63},
        {0, 63},                         // none asked for
    };
    for (const Case& c : cases) {
        port.reset();
        Open(c.settle);
        StartedEngine started(*port);
        for (int key = 1; key <= 6; ++key)
            sys.keyboard.SetSwitch(key, (c.heldChord & (1 << (key - 1))) != 0);
        started.engine.PollTick();
        sys.log.clear();
        started.engine.PollTick();
        EXPECT_EQ(sys.log, TickCalls(c.heldChord, c.settle))
            << "settle " << c.settle << ", chord " << c.heldChord;
        EXPECT_EQ(started.engine.ScanChord, c.heldChord);
    }
}

TEST_P(BackendTest, SettleWaitKeepsAHeldKeyFromShowingOnTheNextLine) {
    sys.riseMicroseconds = 2;  // slower than the scan without a wait
    struct Case {
        unsigned settle;
        Int16 chordSeen;
    };
    for (const Case& c : {Case{0, 1 + 2}, Case{DefaultSettleMicroseconds, 1}}) {
        port.reset();
        Open(c.settle);
        StartedEngine started(*port);
        sys.keyboard.SetSwitch(1, true);  // A alone: B, on the next line, is up
        started.Ticks(1);
        EXPECT_EQ(started.engine.ScanChord, c.chordSeen) << "settle " << c.settle;
        sys.keyboard.OpenAllSwitches();
    }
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

    // No wait, though F is held: the lines have not changed since the tick's last read.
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

TEST_P(BackendTest, OpensIntoAKnownStateAndLeavesTheLinesAtRest) {
    port.reset();
    sys.log.clear();
    Open();
    EXPECT_EQ(sys.log, GetParam().openCalls);

    StartedEngine started(*port);
    started.Ticks(1);  // line F is left low
    sys.log.clear();
    port.reset();
    EXPECT_EQ(sys.log, GetParam().closeCalls);
}

// What a signal, a lost display, exit() or an uncaught exception does
// before the process ends, also where the port's destructor never runs:
// every key line back at rest, the port still held.
TEST_P(BackendTest, EveryWayOutRestsTheLinesFirst) {
    StartedEngine started(*port);
    started.Ticks(1);  // line F is left low
    sys.log.clear();
    ReleaseAllHeldKeys();
    EXPECT_EQ(sys.log, Log{GetParam().writeData(255)});
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::Values(Ppdev, Direct),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PpdevPortTest, ClaimsOnOpenAndReleasesAndClosesOnDestruction) {
    RecordingSyscalls sys;
    std::string error;
    auto port = PpdevPort::Open("/dev/parport1", DefaultSettleMicroseconds, sys, error);
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(port->Device(), "/dev/parport1");
    port->vbOut(890, 0x0C);
    port.reset();
    EXPECT_EQ(sys.log, (Log{"open /dev/parport1", "PPCLAIM", "PPDATADIR 0", "PPWCONTROL 12",
                            "PPWDATA 255", "PPRELEASE", "close 7"}));
}

TEST(PpdevPortTest, FailedReadLooksLikeOpenLinesSoNoKeyIsSeenDown) {
    RecordingSyscalls sys;
    std::string error;
    auto port = PpdevPort::Open("/dev/parport0", DefaultSettleMicroseconds, sys, error);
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
    auto port = DirectPort::Open(DefaultDirectAddress, DefaultSettleMicroseconds, sys, error);
    ASSERT_TRUE(port) << error;
    port->vbOut(888, 0x1FE);  // only the low byte goes out
    port.reset();
    EXPECT_EQ(sys.log, (Log{"ioperm 888 3 1", "inb 890", "outb 204 890", "outb 254 888",
                            "outb 255 888", "ioperm 888 3 0"}));
}

TEST(DirectPortTest, PortLeftInReverseModeIsTurnedForwardKeepingTheOtherControlLines) {
    RecordingSyscalls sys;
    sys.control = 0xEF;  // direction bit 5 set, and every other line too
    std::string error;
    auto port = DirectPort::Open(DefaultDirectAddress, DefaultSettleMicroseconds, sys, error);
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(sys.log, (Log{"ioperm 888 3 1", "inb 890", "outb 207 890"}));
}

TEST(DirectPortTest, CardAtAnotherAddressIsDrivenThereAndOnlyThere) {
    RecordingSyscalls sys;
    sys.base = 0xD010;
    std::string error;
    auto port = DirectPort::Open(0xD010, DefaultSettleMicroseconds, sys, error);
    ASSERT_TRUE(port) << error;
    StartedEngine started(*port);
    sys.keyboard.SetSwitch(2, true);  // B
    sys.log.clear();
    started.Ticks(1);
    EXPECT_EQ(started.engine.ScanChord, 2);
    EXPECT_EQ(sys.log[0], "outb 254 53264");  // 0xD010: data
    EXPECT_EQ(sys.log[2], "inb 53265");       // 0xD011: status
    EXPECT_EQ(port->vbInp(890), SimulatedKeyboardPort::IdleControl);
    EXPECT_EQ(sys.log.back(), "inb 53266");  // 0xD012: control
    sys.log.clear();
    port.reset();
    EXPECT_EQ(sys.log, (Log{"outb 255 53264", "ioperm 53264 3 0"}));
}

TEST(DirectPortTest, RangeNamesTheThreeRegisters) {
    EXPECT_EQ(IoPortRange(0x378), "0x378-0x37A");
    EXPECT_EQ(IoPortRange(0xFFFC), "0xFFFC-0xFFFE");
}

// Every refusal: one line naming what was tried, the system's reason and
// the fix, ending with the way out that needs no port.
struct Refusal {
    const char* name;
    bool direct = false;
    int openError = 0, claimError = 0, iopermError = 0;
    unsigned portNumber = 0;  // the device's minor
    std::map<std::string, std::string> files = {};  // what the kernel's files say
    const char* subject = "/dev/parport0";     // the device or the ports
    int reason = 0;                            // errno whose strerror text must appear
    const char* fix = "";
    Log calls = {};  // what was done, so nothing is left open or claimed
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
    sys.portNumber = refusal.portNumber;
    sys.files = refusal.files;
    std::string error;
    const bool opened =
        refusal.direct
            ? DirectPort::Open(DefaultDirectAddress, DefaultSettleMicroseconds, sys, error) != nullptr
            : PpdevPort::Open(refusal.subject, DefaultSettleMicroseconds, sys, error) != nullptr;
    ASSERT_FALSE(opened);
    EXPECT_NE(error.find(refusal.subject), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(refusal.reason)), std::string::npos) << error;
    EXPECT_NE(error.find(refusal.fix), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("or use --port simulated")) << error;
    for (char c : error) EXPECT_TRUE(c >= ' ' && c <= '~') << "not plain text: " << error;
    EXPECT_EQ(sys.log, refusal.calls);
}

constexpr const char* ActiveOnParport0 = "/proc/sys/dev/parport/parport0/devices/active";
constexpr const char* Lockdown = "/sys/kernel/security/lockdown";

const Log ClaimRefused{"open /dev/parport0", "PPCLAIM", "fstat 7", "close 7",
                       std::string("read ") + ActiveOnParport0};

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        Refusal{.name = "Missing", .openError = ENOENT, .reason = ENOENT,
                .fix = "load the ppdev module: sudo modprobe ppdev", .calls = {"open /dev/parport0"}},
        Refusal{.name = "NoDriverBehindTheDeviceNode", .openError = ENXIO, .reason = ENXIO,
                .fix = "load the ppdev module: sudo modprobe ppdev", .calls = {"open /dev/parport0"}},
        Refusal{.name = "Denied", .openError = EACCES, .reason = EACCES,
                .fix = "join the group lp: sudo adduser $USER lp, then log in again",
                .calls = {"open /dev/parport0"}},
        Refusal{.name = "BusyWithThePrinterDriver", .claimError = EBUSY,
                .files = {{ActiveOnParport0, "lp\n"}}, .reason = EBUSY,
                .fix = "the port is held by lp (the printer driver): unload it: sudo rmmod lp",
                .calls = ClaimRefused},
        Refusal{.name = "BusyWithAnotherProgram", .claimError = EBUSY,
                .files = {{ActiveOnParport0, "ppdev0\n"}}, .reason = EBUSY,
                .fix = "the port is held by ppdev0 (another program, through ppdev): close that program",
                .calls = ClaimRefused},
        Refusal{.name = "BusyHolderUnknown", .claimError = EBUSY, .reason = EBUSY,
                .fix = "another program or driver holds the port: close the program, or unload lp",
                .calls = ClaimRefused},
        Refusal{.name = "BusyHolderNameNotPlainText", .claimError = EBUSY,
                .files = {{ActiveOnParport0, "lp\x1b]0;owned\x07\n"}}, .reason = EBUSY,
                .fix = "another program or driver holds the port", .calls = ClaimRefused},
        Refusal{.name = "NoPortRegistered", .claimError = ENXIO, .portNumber = 1,
                .subject = "/dev/chord-keyboard", .reason = ENXIO,
                .fix = "the kernel has no parallel port parport1: load the port's driver: "
                       "sudo modprobe parport_pc",
                .calls = {"open /dev/chord-keyboard", "PPCLAIM", "fstat 7", "close 7",
                          "read /proc/sys/dev/parport/parport1/devices/active"}},
        Refusal{.name = "PortKeptByAnotherForItself", .claimError = ENXIO,
                .files = {{ActiveOnParport0, "none\n"}}, .reason = ENXIO,
                .fix = "another program or driver has the port for its use alone", .calls = ClaimRefused},
        Refusal{.name = "ClaimInterrupted", .claimError = EINTR, .reason = EINTR,
                .fix = "a signal cut the wait for the port short: try again",
                .calls = {"open /dev/parport0", "PPCLAIM", "fstat 7", "close 7"}},
        Refusal{.name = "DirectNotPermitted", .direct = true, .iopermError = EPERM,
                .subject = "0x378-0x37A", .reason = EPERM,
                .fix = "needs root or the capability CAP_SYS_RAWIO, and a kernel that is not locked "
                       "down (as under Secure Boot)",
                .calls = {"ioperm 888 3 1", std::string("read ") + Lockdown}},
        Refusal{.name = "DirectNotPermittedKernelNotLockedDown", .direct = true, .iopermError = EPERM,
                .files = {{Lockdown, "[none] integrity confidentiality\n"}}, .subject = "0x378-0x37A",
                .reason = EPERM,
                .fix = "needs root or the capability CAP_SYS_RAWIO; without them use --port ppdev",
                .calls = {"ioperm 888 3 1", std::string("read ") + Lockdown}},
        Refusal{.name = "DirectUnderLockdown", .direct = true, .iopermError = EPERM,
                .files = {{Lockdown, "none [integrity] confidentiality\n"}}, .subject = "0x378-0x37A",
                .reason = EPERM,
                .fix = "the kernel is locked down (integrity), as under Secure Boot, and then refuses "
                       "the I/O ports even to root; use --port ppdev",
                .calls = {"ioperm 888 3 1", std::string("read ") + Lockdown}},
        Refusal{.name = "DirectOnKernelWithoutIoperm", .direct = true, .iopermError = ENOSYS,
                .subject = "0x378-0x37A", .reason = ENOSYS,
#if defined(__x86_64__) || defined(__i386__)
                .fix = "the kernel offers programs no I/O-port access (it was built without ioperm); "
                       "use --port ppdev",
#else
                .fix = "this machine has no x86 I/O ports; use --port ppdev",
#endif
                .calls = {"ioperm 888 3 1"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RefusalMessageTest, ReadsAsOneSentence) {
    RecordingSyscalls sys;
    sys.openError = ENOENT;
    std::string error;
    PpdevPort::Open("/dev/parport0", DefaultSettleMicroseconds, sys, error);
    EXPECT_EQ(error,
              "cannot open the parallel port /dev/parport0: No such file or directory; "
              "load the ppdev module: sudo modprobe ppdev, or there is no parallel port; "
              "or use --port simulated");
}

}  // namespace
}  // namespace drev
