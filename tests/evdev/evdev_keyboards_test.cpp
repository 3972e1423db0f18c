// --port keyboard:evdev put together: the keyboards taken, one virtual
// keyboard announcing their keys and scan codes, the chords typed on it in
// order with what passes through, and nothing taken when a part fails.
#include "platform/source/evdev/evdev_keyboards.h"
#include "tests/evdev/source_rig.h"

#include <gtest/gtest.h>

namespace drev::testing {
namespace {

// Takes scripted keyboards through TakeKeyboards and compares what reaches the virtual keyboard,
// the switches and the simulated desktop. Take builds the uinput device, gives it away and starts
// the source if one came back; Send then queues a frame in the scripted kernel and has the source
// service it at once, so no event loop runs. The kernel, port, recorder and error text live in the
// rig, which each test declares before the taken keyboards and which is therefore destroyed after
// them.
struct KeyboardsRig {
    ScriptedEvdev kernel;
    SimulatedKeyboardPort wiring;
    RecordedEvents events;
    ScriptedUinput* uinput = nullptr;  // owned by the virtual keyboard

    // The chained assignment sets both the wait after creation and the one before destruction to
    // zero, so no test sleeps through them.
    UinputTyper::Options Options() {
        UinputTyper::Options options;  // a US layout
        options.device.settleAfterCreate = options.device.drainBeforeDestroy = std::chrono::milliseconds(0);
        return options;
    }

    TakenKeyboards Take(const UinputTyper::Options& options, int failSetupWith = 0) {
        auto device = std::make_unique<ScriptedUinput>(kernel.desktop);
        device->failSetupWith = failSetupWith;
        // Must be kept before the move below empties the unique_ptr. It is valid only as long as
        // the virtual keyboard, so the tests read it while the typer still exists.
        uinput = device.get();
        error.clear();
        TakenKeyboards taken = TakeKeyboards(wiring, DefaultToggleKey, kernel, std::move(device), options, error);
        // After a failure there is no source to start; the caller gets the empty result and the
        // error text.
        if (taken.source) taken.source->Start(events);
        return taken;
    }

    void Send(const char* path, std::vector<input_event> frame, EvdevChordSource& source) {
        kernel.Send(path, std::move(frame));
        source.Service(kernel.FdOf(path));
    }

    std::string error;
};

TEST(EvdevKeyboards, OneVirtualKeyboardCarriesThePassedKeysAndTheChordsInOrder) {
    KeyboardsRig rig;
    DeviceSpec media = PcKeyboard("Keyboard with media keys");
    media.keys.push_back(KEY_PLAYPAUSE);
    rig.kernel.Add(Keyboard1, media);
    TakenKeyboards taken = rig.Take(rig.Options());
    ASSERT_TRUE(taken.source && taken.typer) << rig.error;
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_EQ(rig.uinput->eventBits, (std::set<int>{EV_KEY, EV_MSC, EV_LED})) << "no repeat of its own";
    EXPECT_EQ(rig.uinput->ledBits, (std::set<int>{LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA}))
        << "the desktop sets its lights there";
    EXPECT_EQ(rig.uinput->mscBits, std::set<int>{MSC_SCAN});
    EXPECT_EQ(rig.uinput->keyBits.count(KEY_PLAYPAUSE), 1u) << "the keyboard's own keys go through too";

    // 0x70004 is 7 * 65536 + 4 = 458756, the decimal form in the expected text. The scan code and
    // its key share a frame, so a comma joins them there and a bar ends the frame.
    rig.Send(Keyboard1, {Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 1)}, *taken.source);
    KeyStringTyper(*taken.typer).TypeKeyString("g");  // a chord typed while A is held
    rig.Send(Keyboard1, {Event(EV_KEY, KEY_PLAYPAUSE, 1)}, *taken.source);
    rig.Send(Keyboard1, {Event(EV_KEY, KEY_PLAYPAUSE, 0)}, *taken.source);
    rig.Send(Keyboard1, {Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 0)}, *taken.source);
    EXPECT_EQ(EventsText(rig.uinput->written),
              "MSC_SCAN 458756, KEY_A 1| KEY_G 1| KEY_G 0| KEY_PLAYPAUSE 1| KEY_PLAYPAUSE 0| MSC_SCAN 458756, "
              "KEY_A 0|");

    // No release follows, so the desktop's empty list below shows that ending the program lets
    // Shift go.
    rig.Send(Keyboard1, {Event(EV_KEY, KEY_LEFTSHIFT, 1)}, *taken.source);
    taken.source.reset();  // the program ends
    taken.typer.reset();
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    // The desktop belongs to the rig's kernel, so it can still be asked once the typer and its
    // device are gone.
    EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
}

// The held modifiers are the session keymap's: with ctrl:swapcaps the Caps
// key is Ctrl (Ctrl+F finds) and the left Ctrl key is Caps Lock (a chord).
TEST(EvdevKeyboards, ModifiersAreTheSessionKeymaps) {
    KeyboardsRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    UinputTyper::Options options = rig.Options();
    options.keyboard.options = "ctrl:swapcaps";
    TakenKeyboards taken = rig.Take(options);
    ASSERT_TRUE(taken.source) << rig.error;
    RecordedSwitches switches(rig.wiring);
    for (const auto& [key, value] : std::vector<std::pair<int, int>>{
             {KEY_CAPSLOCK, 1}, {KEY_F, 1}, {KEY_F, 0}, {KEY_CAPSLOCK, 0},
             {KEY_LEFTCTRL, 1}, {KEY_F, 1}, {KEY_F, 0}, {KEY_LEFTCTRL, 0}})
        rig.Send(Keyboard1, {Event(EV_KEY, key, value)}, *taken.source);
    // F is pressed twice but written once: under Caps it passes through, under the left Ctrl key
    // it becomes switch A instead.
    EXPECT_EQ(EventsText(rig.uinput->written),
              "KEY_CAPSLOCK 1| KEY_F 1| KEY_F 0| KEY_CAPSLOCK 0| KEY_LEFTCTRL 1| KEY_LEFTCTRL 0|");
    EXPECT_EQ(switches.changes, (std::vector<std::string>{"A down", "A up"}));
}

TEST(EvdevKeyboards, NothingStaysTakenWhenTheVirtualKeyboardCannotBeMade) {
    KeyboardsRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    TakenKeyboards taken = rig.Take(rig.Options(), ENOTTY);
    EXPECT_FALSE(taken.source);
    EXPECT_FALSE(taken.typer);
    // The middle of the text is strerror's wording for ENOTTY, the error scripted above.
    EXPECT_EQ(rig.error,
              "cannot set up the virtual keyboard on /dev/uinput: Inappropriate ioctl for device; is this the "
              "kernel's uinput device ('sudo modprobe uinput')?");
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    // The descriptor must be closed as well as let go; -1 means that the path is not open.
    EXPECT_EQ(rig.kernel.FdOf(Keyboard1), -1);
}

TEST(EvdevKeyboards, NoKeyboardIsTakenForALayoutThatCannotBeTypedFor) {
    KeyboardsRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    UinputTyper::Options options = rig.Options();
    options.keyboard.layouts = {{"no-such-layout", ""}};
    TakenKeyboards taken = rig.Take(options);
    EXPECT_FALSE(taken.source);
    EXPECT_NE(rig.error.find("no-such-layout"), std::string::npos) << rig.error;
    // The empty log fixes the order: the layout is refused before any keyboard is touched, so
    // there is nothing to undo.
    EXPECT_TRUE(rig.kernel.log.empty()) << "no keyboard was even grabbed";
    EXPECT_EQ(rig.kernel.FdOf(Keyboard1), -1);
}

}  // namespace
}  // namespace drev::testing
