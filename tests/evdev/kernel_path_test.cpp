// The seam's real kernel calls (open, libevdev's queries, EVIOCGKEY, poll,
// read, the end of a device) against a file that answers like an event
// device, served through FUSE; only the grab is scripted, as FUSE cannot
// pass it. Skipped where FUSE cannot be mounted (no root, no /dev/fuse).
#include "platform/source/evdev/device/evdev_capabilities.h"
#include "platform/source/evdev/evdev_chord_source.h"
#include "platform/source/evdev/device/evdev_device.h"
#include "tests/evdev/fuse_event_device.h"
#include "tests/evdev/source_rig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace drev::testing {
namespace {

// The kernel's calls, but the grab only noted.
class KernelButGrab final : public EvdevSyscalls {
public:
    // In call order, so that a test can tell how often the device was taken.
    std::vector<std::string> grabs;
    int Open(const std::string& path) override { return real.Open(path); }
    void Close(int fd) override { real.Close(fd); }
    EvdevDescription Describe(int fd, int& error) override { return real.Describe(fd, error); }
    int KeysDown(int fd, KeyBits& down) override { return real.KeysDown(fd, down); }
    int Write(int fd, const input_event* events, int count) override { return real.Write(fd, events, count); }
    // Reports success, so the code under test goes on as if the kernel had granted the grab.
    int Grab(int, bool take) override {
        grabs.push_back(take ? "take" : "let go");
        return 0;
    }
    int NextEvent(libevdev* device, unsigned flags, input_event& event) override {
        return real.NextEvent(device, flags, event);
    }
    std::optional<bool> MadeBySoftware(const std::string& path) override { return real.MadeBySoftware(path); }
    int Poll(pollfd* fds, int count, int timeoutMs) override { return real.Poll(fds, count, timeoutMs); }
    std::vector<std::string> ListDevices(int& error) override { return real.ListDevices(error); }
    int WatchDirectory(const std::string& directory) override { return real.WatchDirectory(directory); }
    std::vector<std::string> ChangedNames(int fd) override { return real.ChangedNames(fd); }

private:
    EvdevSyscalls& real = RealEvdevSyscalls();
};

class KernelPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        device = FuseEventDevice::Mount(SixButtonPad(), whyNot);
        // A skip in SetUp also keeps the test's body from running, so the bodies can use the
        // device without checking it.
        if (!device) GTEST_SKIP() << whyNot;
    }

    // Waits, in poll(2), until the descriptor is readable or reports an error.
    short WaitFor(int fd) {
        pollfd entry{fd, POLLIN, 0};
        // Five seconds bound the wait, so a missing wake-up fails the test instead of hanging it.
        // A timeout or a failed poll gives 0.
        const int ready = syscalls.Poll(&entry, 1, 5000);
        return ready > 0 ? entry.revents : 0;
    }

    std::unique_ptr<FuseEventDevice> device;
    KernelButGrab syscalls;
};

TEST_F(KernelPathTest, DescribesReadsPollsAndEndsAsAnEventDevice) {
    const int fd = syscalls.Open(device->Path());
    // Open returns the negated errno on failure, hence the sign change for strerror.
    ASSERT_GE(fd, 0) << std::strerror(-fd);
    int error = 0;
    const EvdevDescription description = syscalls.Describe(fd, error);
    ASSERT_TRUE(description) << std::strerror(error);
    EXPECT_EQ(DeviceIdentity(description.get()), "\"Scripted pad\" (vendor:product 0483:5750)");
    EXPECT_EQ(KeysOf(description.get()), (std::vector<int>{BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5}));
    EXPECT_FALSE(HasPointerAxes(description.get()));

    input_event event{};
    EXPECT_EQ(syscalls.NextEvent(description.get(), LIBEVDEV_READ_FLAG_NORMAL, event), -EAGAIN)
        << "nothing waits: a non-blocking read finds nothing";
    pollfd entry{fd, POLLIN, 0};
    // A timeout of 0 only looks: with an empty queue no descriptor is ready.
    EXPECT_EQ(syscalls.Poll(&entry, 1, 0), 0);

    device->Send({Event(EV_MSC, MSC_SCAN, 0x90003), Event(EV_KEY, BTN_2, 1)});
    EXPECT_EQ(WaitFor(fd) & POLLIN, POLLIN);
    KeyBits down;
    // Asked before the events are read: the key state already shows BTN_2 down while its press
    // still waits in the queue.
    ASSERT_EQ(syscalls.KeysDown(fd, down), 0);
    EXPECT_TRUE(down[BTN_2]);
    EXPECT_EQ(down.count(), 1u);
    std::vector<input_event> frame;
    // Ends at the first result other than success, here when the queue is empty. NextEvent also
    // hands out the closing SYN_REPORT, which the expected text shows as the bar.
    while (syscalls.NextEvent(description.get(), LIBEVDEV_READ_FLAG_NORMAL, event) == LIBEVDEV_READ_STATUS_SUCCESS)
        frame.push_back(event);
    // 0x90003 is 9 * 65536 + 3 = 589827.
    EXPECT_EQ(EventsText(frame), "MSC_SCAN 589827, BTN_2 1|");

    device->Unplug();
    // poll reports these two although WaitFor asks only for POLLIN.
    EXPECT_EQ(WaitFor(fd) & (POLLERR | POLLHUP), POLLERR | POLLHUP);
    EXPECT_EQ(syscalls.NextEvent(description.get(), LIBEVDEV_READ_FLAG_NORMAL, event), -ENODEV);
    syscalls.Close(fd);
}

TEST_F(KernelPathTest, ChordPadWaitsForAHeldKeyThenClosesSwitchesUntilUnplugged) {
    device->Send({Event(EV_KEY, BTN_4, 1)});  // held as the program starts
    // Lets the key go 100 ms later from a second thread, because Open below does not return while
    // it waits for the key. The wait may last up to 5000 ms, which leaves ample room.
    std::thread user([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device->Send({Event(EV_KEY, BTN_4, 0)});
    });
    SimulatedKeyboardPort wiring;
    RecordedSwitches switches(wiring);
    RecordedEvents events;
    EvdevSourceSettings settings = SourceRig::Pad();
    settings.padPath = device->Path();
    settings.startWait = std::chrono::milliseconds(5000);
    std::string error;
    auto source = EvdevChordSource::Open(settings, syscalls, wiring, error);
    // Must come before the assertion: a failing ASSERT returns at once, and destroying a thread
    // that was not joined ends the whole program.
    user.join();
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(syscalls.grabs, std::vector<std::string>{"take"}) << "taken only once the key was up";
    source->Start(events);
    // The descriptor the source asked last to have watched, so it is known only after Start.
    const int fd = events.watched.back();

    device->Send({Event(EV_KEY, BTN_0, 1)});
    // Service is called only once poll has reported something, as an event loop would do.
    ASSERT_NE(WaitFor(fd), 0);
    source->Service(fd);
    device->Send({Event(EV_KEY, BTN_0, 0)});
    ASSERT_NE(WaitFor(fd), 0);
    source->Service(fd);
    EXPECT_EQ(switches.changes, (std::vector<std::string>{"A down", "A up"}));

    // No release is sent. The press is still queued when the device goes, so one Service call
    // reads it, meets the end of the device and must open the switch itself: "F down", then "F
    // up".
    device->Send({Event(EV_KEY, BTN_5, 1)});
    device->Unplug();
    ASSERT_NE(WaitFor(fd), 0);
    source->Service(fd);
    EXPECT_EQ(switches.changes, (std::vector<std::string>{"A down", "A up", "F down", "F up"}));
    EXPECT_EQ(std::count(events.watched.begin(), events.watched.end(), fd), 0) << "the lost device is not watched";
}

// libevdev's own resynchronisation: after SYN_DROPPED what the kernel still
// holds is discarded and the key state tells what changed, so a press is
// never counted twice and both keys go up with their releases.
TEST_F(KernelPathTest, DroppedEventsAreMadeGoodByLibevdevOnce) {
    std::string error;
    auto pad = EvdevDevice::Open(device->Path(), EvdevUse::ChordPad, syscalls, error);
    ASSERT_TRUE(pad) << error;
    ASSERT_EQ(pad->Take(error), EvdevDevice::TakeResult::Taken) << error;
    std::string frames;
    // One wait and one ReadFrames call, which must return 0. Each frame's text is followed by a
    // space, so the expected strings show where one callback ended and the next began.
    const auto read = [&] {
        EXPECT_NE(WaitFor(pad->Fd()), 0);
        EXPECT_EQ(pad->ReadFrames([&frames](EventFrame frame) {
            frames += EventsText({frame.begin(), frame.end()}) + " ";
        }), 0);
    };
    // Both presses are queued behind SYN_DROPPED before anything is read. They are discarded as
    // events and found again in the key state, so they arrive as one frame with both keys instead
    // of two frames.
    device->Send({Event(EV_SYN, SYN_DROPPED, 0), Event(EV_KEY, BTN_0, 1)});
    device->Send({Event(EV_KEY, BTN_1, 1)});
    read();
    EXPECT_EQ(frames, "BTN_0 1, BTN_1 1| ");
    EXPECT_EQ(pad->KeysDown().count(), 2u);
    // Nothing is dropped this time, so the two releases come as two frames of their own.
    device->Send({Event(EV_KEY, BTN_0, 0)});
    device->Send({Event(EV_KEY, BTN_1, 0)});
    read();
    EXPECT_EQ(frames, "BTN_0 1, BTN_1 1| BTN_0 0| BTN_1 0| ");
    EXPECT_TRUE(pad->KeysDown().none());
}

// A burst longer than libevdev's own buffer, the kernel's SYN_DROPPED in
// the middle: the frames before it come through one by one, libevdev then
// drains the stale rest, and the keys down are told once.
TEST_F(KernelPathTest, BurstLongerThanTheReadersBufferIsMadeGoodOnce) {
    std::string error;
    auto pad = EvdevDevice::Open(device->Path(), EvdevUse::ChordPad, syscalls, error);
    ASSERT_TRUE(pad) << error;
    ASSERT_EQ(pad->Take(error), EvdevDevice::TakeResult::Taken) << error;
    constexpr int Taps = 300;  // 1200 events before SYN_DROPPED
    for (int tap = 0; tap < Taps; ++tap) {
        device->Send({Event(EV_KEY, BTN_3, 1)});
        device->Send({Event(EV_KEY, BTN_3, 0)});
    }
    device->Send({Event(EV_SYN, SYN_DROPPED, 0), Event(EV_KEY, BTN_0, 1)});
    // Even numbers press and odd ones release, so the last, 499, leaves BTN_5 up. These 500 frames
    // are 1000 events to be thrown away; had one come through, its text would be added to last.
    for (int stale = 0; stale < 500; ++stale) device->Send({Event(EV_KEY, BTN_5, stale % 2 == 0)});
    device->Send({Event(EV_KEY, BTN_1, 1)});
    int taps = 0;
    std::string last;
    // One wait is enough, as everything was queued before the first read.
    ASSERT_NE(WaitFor(pad->Fd()), 0);
    EXPECT_EQ(pad->ReadFrames([&](EventFrame frame) {
        const std::string text = EventsText({frame.begin(), frame.end()});
        // Only presses are counted and the matching releases passed over. Any other frame lands in
        // last, so an unexpected one would spoil the comparison below.
        if (text == "BTN_3 1|") ++taps;
        else if (text != "BTN_3 0|") last += text;
    }), 0);
    EXPECT_EQ(taps, Taps);
    EXPECT_EQ(last, "BTN_0 1, BTN_1 1|") << "BTN_5 went down and up 250 times, and is up";
    EXPECT_EQ(pad->KeysDown().count(), 2u);
}

// Hot-plugging through inotify: a node that appears, and one whose
// permissions udev changes afterwards, are both told.
TEST(KernelWatch, TellsOfNodesThatAppearOrChange) {
    // Uses a plain directory instead of the FUSE device, so this test needs no root and is not
    // skipped with the others.
    char directory[] = "/tmp/drev-evdev-watch-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    EvdevSyscalls& kernel = RealEvdevSyscalls();
    // The watch must exist before the file does, since inotify tells only of what happens after it
    // is added.
    const int watch = kernel.WatchDirectory(directory);
    ASSERT_GE(watch, 0) << std::strerror(-watch);
    // With nothing to tell, the call returns an empty list instead of waiting.
    EXPECT_EQ(kernel.ChangedNames(watch), std::vector<std::string>{});
    const std::string node = std::string(directory) + "/event9";
    const int fd = open(node.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    pollfd entry{watch, POLLIN, 0};
    ASSERT_EQ(kernel.Poll(&entry, 1, 5000), 1);
    // Creating and closing a file can raise more than one event, so only the first name is checked
    // and not how many there are.
    const std::vector<std::string> created = kernel.ChangedNames(watch);
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front(), "event9");
    chmod(node.c_str(), 0660);
    ASSERT_EQ(kernel.Poll(&entry, 1, 5000), 1);
    // The earlier call took the names from the creation, so this one can only come from chmod.
    EXPECT_EQ(kernel.ChangedNames(watch), std::vector<std::string>{"event9"});
    kernel.Close(watch);
    // The file goes first, because rmdir removes only an empty directory.
    unlink(node.c_str());
    rmdir(directory);
}

}  // namespace
}  // namespace drev::testing
