// A chord pad through input devices, over scripted devices: its chords
// reach the engine, its other keys do nothing, it survives being unplugged,
// and every way it cannot be had is one clear line.
#include "tests/port/engine_world.h"
#include "platform/port/simulated/simulated_port.h"
#include "tests/evdev/source_rig.h"
#include "platform/typer/uinput/virtual_keyboard_name.h"

#include <gtest/gtest.h>

namespace drev::testing {
namespace {

// More buttons than the six switches need, for the tests that name the chord keys themselves or
// give the extra ones a meaning.
DeviceSpec EightButtonPad() {
    DeviceSpec spec = SixButtonPad();
    spec.keys.push_back(BTN_6);
    spec.keys.push_back(BTN_7);
    return spec;
}

TEST(ChordPad, ChordsTypeThroughTheEngine) {
    SourceRig rig;
    rig.kernel.Add(PadPath, SixButtonPad());
    ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
    StartedEngine started(rig.wiring);
    // Each call makes a frame of its own, so the two buttons of a chord reach the source one after
    // the other, as from a real pad.
    const auto send = [&rig](int code, int value) { rig.Send(PadPath, {Event(EV_KEY, code, value)}); };
    // A, then D+E, then E: "age".
    send(BTN_0, 1);
    // The engine looks at the switches only on its ticks, so every change of the chord is followed
    // by some, or a press and its release could pass unseen.
    started.Ticks(2);
    send(BTN_0, 0);
    started.Ticks(2);
    send(BTN_3, 1);
    // No tick runs between these two presses, so the engine meets D and E closed together and
    // types one "g" and not a letter for each.
    send(BTN_4, 1);
    started.Ticks(2);
    send(BTN_3, 0);
    send(BTN_4, 0);
    started.Ticks(2);
    send(BTN_4, 1);
    started.Ticks(2);
    send(BTN_4, 0);
    started.Ticks(2);
    EXPECT_EQ(started.world.typed, (std::vector<Cp1252String>{"a", "g", "e"}));
    EXPECT_EQ(rig.source->Where(),
              "the chord pad /dev/input/by-id/usb-Scripted_pad-event-joystick \"Scripted pad\", keys BTN_0 BTN_1 "
              "BTN_2 BTN_3 BTN_4 BTN_5 as A to F");
}

// Named, a virtual device is taken (a remapper's output used as a pad).
TEST(ChordPad, VirtualDeviceNamedIsTaken) {
    SourceRig rig;
    DeviceSpec pad = SixButtonPad();
    // These two marks make the search for keyboards leave a device alone. A pad is named by its
    // path, and that choice outweighs them.
    pad.bus = BUS_VIRTUAL;
    pad.madeBySoftware = true;
    rig.kernel.Add(PadPath, pad);
    ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
    EXPECT_TRUE(rig.kernel.Grabbed(PadPath));
    rig.Tap(PadPath, BTN_0);
    EXPECT_EQ(rig.Switches(), "A down, A up");
}

TEST(ChordPad, PauseOpensTheSwitchesAndGivesThePadBackUntilResume) {
    SourceRig rig;
    rig.kernel.Add(PadPath, SixButtonPad());
    ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
    rig.Press(PadPath, BTN_2);
    rig.source->Pause();
    EXPECT_FALSE(rig.kernel.Grabbed(PadPath));
    // The pad is the desktop's while paused: this release and the tap of BTN_1 never reach the
    // switches, so no "B down" appears, and C went up just once, at the Pause.
    rig.Release(PadPath, BTN_2);
    rig.Tap(PadPath, BTN_1);
    rig.source->Resume();
    EXPECT_TRUE(rig.kernel.Grabbed(PadPath));
    rig.Tap(PadPath, BTN_0);
    EXPECT_EQ(rig.Switches(), "C down, C up, A down, A up");
}

// No toggle key: the tray menu cannot switch its chord keys off.
TEST(ChordPad, ChordModeCannotBeSwitchedOff) {
    SourceRig rig;
    rig.kernel.Add(PadPath, SixButtonPad());
    ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
    // The refusal is told by the return value alone: the mode stays on and no mode change is
    // reported to the listeners.
    EXPECT_FALSE(rig.source->SetChordModeOn(false));
    EXPECT_TRUE(rig.source->ChordModeOn());
    rig.Tap(PadPath, BTN_0);
    EXPECT_EQ(rig.Switches(), "A down, A up");
    EXPECT_TRUE(rig.events.modes.empty());
}

TEST(ChordPad, NamedKeysAreTheChordKeysAndTheOthersDoNothing) {
    SourceRig rig;
    rig.kernel.Add(PadPath, EightButtonPad());
    // The position in the list makes the switch, not the button's number: BTN_7 is A, BTN_6 is B,
    // and so on down to BTN_2 as F.
    ASSERT_EQ(rig.Start(SourceRig::Pad(ChordKeyCodes{BTN_7, BTN_6, BTN_5, BTN_4, BTN_3, BTN_2})), "");
    EXPECT_TRUE(rig.kernel.Grabbed(PadPath));
    // BTN_0 and BTN_1 are left out of the list, so they close nothing, though the grab still keeps
    // them from the desktop.
    rig.Tap(PadPath, BTN_0);
    rig.Tap(PadPath, BTN_1);
    rig.Tap(PadPath, BTN_7);
    rig.Tap(PadPath, BTN_2);
    EXPECT_EQ(rig.Switches(), "A down, A up, F down, F up");
    rig.source.reset();
    EXPECT_FALSE(rig.kernel.Grabbed(PadPath));
    EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
}

// A table that reads dot 1 as "a" and nothing else, cell by cell.
class DotOneTable : public BrailleTranslator {
public:
    std::string_view TableName() const override { return "dot-one.utb"; }
    bool Contracted() const override { return false; }
    // The text goes on past a cell that cannot be read: cells 1, 2, 1 give "aa" with the kind
    // Untranslatable. A blank cell, 0, counts as unreadable too.
    BackTranslation BackTranslate(const BrailleCells& cells, bool) const override {
        BackTranslation read;
        for (const std::uint8_t cell : cells) {
            if (cell == 1) read.text += U'a';
            else read.kind = BackTranslation::Kind::Untranslatable;
        }
        return read;
    }
};

// Named after the six, three more keys are space, Backspace and Enter, in
// Braille mode with a table; the start-up line says so.
TEST(ChordPad, KeysAfterTheSixAreSpaceBackspaceAndEnterInBrailleMode) {
    SourceRig rig;
    DeviceSpec pad = EightButtonPad();
    pad.keys.push_back(BTN_8);
    rig.kernel.Add(PadPath, pad);
    // The first six places are A to F and the next three are space, Backspace and Enter, so here
    // BTN_6, BTN_7 and BTN_8 take those parts.
    ASSERT_EQ(rig.Start(SourceRig::Pad(ChordKeyCodes{BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5, BTN_6, BTN_7, BTN_8})),
              "");
    EXPECT_NE(rig.source->Where().find("keys BTN_0 BTN_1 BTN_2 BTN_3 BTN_4 BTN_5 as A to F, BTN_6 as space, "
                                       "BTN_7 as Backspace, BTN_8 as Enter in Braille mode with a table"),
              std::string::npos)
        << rig.source->Where();
    StartedEngine started(rig.wiring);
    DotOneTable table;
    started.engine.UseBrailleTable(&table);
    // The engine gets its Braille keys from the same wiring the source puts them into, which joins
    // the pad's extra buttons to the engine.
    started.engine.UseBrailleKeyboard(&rig.wiring);
    // Presses every button, lets the engine tick, then releases them all and ticks again. Without
    // the ticks after the release, the next chord could run into this one.
    const auto chord = [&](std::vector<int> codes) {
        for (int code : codes) rig.Send(PadPath, {Event(EV_KEY, code, 1)});
        started.Ticks(2);
        for (int code : codes) rig.Send(PadPath, {Event(EV_KEY, code, 0)});
        started.Ticks(2);
    };
    chord({BTN_6});  // not in Braille mode: nothing
    // A, B, C, D and F together are the chord for Ctrl, which then applies to the next chord; all
    // six switches after it turn Braille mode on.
    chord({BTN_0, BTN_1, BTN_2, BTN_3, BTN_5});  // Ctrl
    chord({BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5});  // Braille mode
    // Clears what the steps up to here may have typed, so the final comparison covers Braille mode
    // alone.
    started.world.typed.clear();
    chord({BTN_0});
    chord({BTN_6});
    chord({BTN_0});
    chord({BTN_7});
    chord({BTN_8});
    // BTN_0 closes switch A, which is dot 1 and reads as "a" in the table. The order shows that
    // text and the three extra keys are not mixed up on their way through the engine.
    EXPECT_EQ(started.world.typed, (std::vector<Cp1252String>{"a", " ", "a", "{BS}", "{ENTER}"}));
}

TEST(ChordPad, UnpluggedInAChordLetsGoAndIsTakenAgainWhenBack) {
    SourceRig rig;
    rig.kernel.Add(PadPath, SixButtonPad());
    ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
    // The pad is named by a link in by-id, so that directory is watched as well as /dev/input;
    // this is how its return is noticed.
    EXPECT_EQ(rig.kernel.watched, (std::vector<std::string>{"/dev/input", "/dev/input/by-id"}));
    rig.Press(PadPath, BTN_1);
    rig.kernel.Unplug(PadPath);
    // The pad went away with BTN_1 down, so no release will come, and the source opens switch B
    // itself when the read fails.
    rig.Deliver();
    EXPECT_EQ(rig.Switches(), "B down, B up");
    // The pad comes back under the same path but as a new device, which the source must open and
    // grab afresh. The chord from before must not live on in it.
    rig.kernel.Plug(PadPath, SixButtonPad());
    rig.Deliver();
    EXPECT_TRUE(rig.kernel.Grabbed(PadPath));
    rig.Tap(PadPath, BTN_5);
    EXPECT_EQ(rig.Switches(), "B down, B up, F down, F up");
    EXPECT_EQ(rig.notices,
              (std::vector<std::string>{
                  "cannot read /dev/input/by-id/usb-Scripted_pad-event-joystick: No such device; it was "
                  "unplugged, or the machine was suspended",
                  "took /dev/input/by-id/usb-Scripted_pad-event-joystick \"Scripted pad\" (vendor:product 0483:5750)",
              }));
}

TEST(ChordPad, KeyHeldAtStartIsWaitedFor) {
    SourceRig rig;
    rig.kernel.Add(PadPath, SixButtonPad());
    // The desktop has seen this press, so a grab now would leave BTN_2 stuck there; the start
    // waits, and the hook below lets the button go meanwhile.
    rig.kernel.Send(PadPath, {Event(EV_KEY, BTN_2, 1)});
    rig.kernel.whileWaiting = [&rig] { rig.kernel.Release(PadPath, BTN_2); };
    EvdevSourceSettings settings = SourceRig::Pad();
    settings.startWait = std::chrono::milliseconds(1000);
    ASSERT_EQ(rig.Start(settings), "");
    EXPECT_TRUE(rig.kernel.Grabbed(PadPath));
    EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
}

// Each way a device cannot be had: exactly one line, and nothing taken.
struct StartFailure {
    const char* name;
    // Sets up the scripted machine before the start: which devices exist and which call on them
    // fails, with what errno.
    std::function<void(ScriptedEvdev&)> devices;
    EvdevSourceSettings settings;
    // Compared whole, so the system's reason and the advice after it are both part of what the
    // tests hold fixed.
    const char* error;
};

void PrintTo(const StartFailure& failure, std::ostream* out) { *out << failure.name; }

// Works on its own copy of the spec, so a ready-made one can be renamed inside a single
// expression.
DeviceSpec Named(DeviceSpec spec, const char* name, int bus) {
    spec.name = name;
    spec.bus = bus;
    return spec;
}

const StartFailure StartFailures[] = {
    {"PadMissing", [](ScriptedEvdev&) {}, SourceRig::Pad(),
     "cannot open /dev/input/by-id/usb-Scripted_pad-event-joystick: No such file or directory; plug the "
     "device in, and check its name with 'ls -l /dev/input/by-id/'"},
    {"PadPermissionDenied",
     [](ScriptedEvdev& kernel) { kernel.Add(PadPath, SixButtonPad()).openError = EACCES; }, SourceRig::Pad(),
     "cannot open /dev/input/by-id/usb-Scripted_pad-event-joystick: Permission denied; give your login this "
     "one device with the udev rule 70-drev-keyboard-chord-pad.rules (fill in its vendor and product as the "
     "README says), then unplug it and plug it in again"},
    {"PadHeldByAnotherRemapper",
     [](ScriptedEvdev& kernel) { kernel.Add(PadPath, SixButtonPad()).grabError = EBUSY; }, SourceRig::Pad(),
     "cannot take /dev/input/by-id/usb-Scripted_pad-event-joystick: Device or resource busy; another "
     "remapper (keyd, kanata, interception-tools, evremap...) holds it: stop that program or leave this "
     "device out of its configuration"},
    {"PadLacksANamedKey", [](ScriptedEvdev& kernel) { kernel.Add(PadPath, SixButtonPad()); },
     SourceRig::Pad(ChordKeyCodes{BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_TRIGGER_HAPPY1}),
     "/dev/input/by-id/usb-Scripted_pad-event-joystick \"Scripted pad\" (vendor:product 0483:5750) has no "
     "key BTN_TRIGGER_HAPPY1; its keys are: BTN_0 BTN_1 BTN_2 BTN_3 BTN_4 BTN_5; name six of them with --keys"},
    {"PadWithFewerThanSixKeys",
     [](ScriptedEvdev& kernel) {
         DeviceSpec spec = SixButtonPad();
         // Keeps the first four buttons, BTN_0 to BTN_3, which is too few for six switches; no
         // keys are named here, so the count itself is the failure.
         spec.keys.resize(4);
         kernel.Add(PadPath, spec);
     },
     SourceRig::Pad(),
     "/dev/input/by-id/usb-Scripted_pad-event-joystick \"Scripted pad\" (vendor:product 0483:5750) has 4 "
     "keys (BTN_0 BTN_1 BTN_2 BTN_3); a chord pad needs six: name another device"},
    {"PadIsTheOwnVirtualKeyboard",
     [](ScriptedEvdev& kernel) { kernel.Add(PadPath, Named(PcKeyboard(), VirtualKeyboardName, BUS_VIRTUAL)); },
     SourceRig::Pad(),
     "/dev/input/by-id/usb-Scripted_pad-event-joystick is this program's own virtual keyboard; name the "
     "chord pad's device from 'ls -l /dev/input/by-id/'"},
    {"PadIsNoEventDevice",
     [](ScriptedEvdev& kernel) { kernel.Add(PadPath, SixButtonPad()).describeError = ENOTTY; },
     SourceRig::Pad(),
     "cannot use /dev/input/by-id/usb-Scripted_pad-event-joystick: Inappropriate ioctl for device; it is no "
     "input event device: name one of /dev/input/by-id/*-event-* or /dev/input/event*"},
    {"PadKeyHeldAllThrough",
     [](ScriptedEvdev& kernel) { kernel.Add(PadPath, SixButtonPad()).down.set(BTN_3); }, SourceRig::Pad(),
     "a key of /dev/input/by-id/usb-Scripted_pad-event-joystick stays held down, and taking it now would "
     "leave that key stuck; let go of every key and start again"},
    {"KeyboardsPermissionDenied",
     [](ScriptedEvdev& kernel) {
         // Two keyboards are refused, yet the expected text names only event0: the user needs the
         // advice once, not once per device.
         kernel.Add("/dev/input/event0", PcKeyboard()).openError = EACCES;
         kernel.Add("/dev/input/event1", PcKeyboard()).openError = EACCES;
     },
     SourceRig::Keyboards(),
     "cannot open /dev/input/event0: Permission denied; join the group input with 'sudo adduser $USER "
     "input' and log in again (members of that group can read everything typed on every keyboard)"},
    {"KeyboardHeldByAnotherRemapper",
     [](ScriptedEvdev& kernel) {
         // The refused device could be anything, while the keyboard at event3 was opened and found
         // busy. The error must speak of that keyboard, not of the permission.
         kernel.Add("/dev/input/event0", SixButtonPad()).openError = EACCES;
         kernel.Add(Keyboard1, PcKeyboard()).grabError = EBUSY;
     },
     SourceRig::Keyboards(),
     "cannot take /dev/input/event3: Device or resource busy; another remapper (keyd, kanata, "
     "interception-tools, evremap...) holds it: stop that program or leave this device out of its "
     "configuration"},
    {"NoKeyboardAtAll",
     [](ScriptedEvdev& kernel) {
         // It has the six letter keys but is also a pointer, and the pad below has no pointer but
         // lacks the letters, so each fails a different half of the search.
         DeviceSpec mouse = PcKeyboard("Mouse with keys");
         mouse.relativeAxes = true;
         kernel.Add("/dev/input/event0", mouse);
         kernel.Add("/dev/input/event1", SixButtonPad());
     },
     SourceRig::Keyboards(),
     "no keyboard to take: no device in /dev/input has the keys F D S J K L without a pointer; plug a "
     "keyboard in, or use --port keyboard:x11 in an X11 session"},
    {"NoInputDirectory", [](ScriptedEvdev& kernel) { kernel.listError = ENOENT; }, SourceRig::Keyboards(),
     "cannot list the input devices in /dev/input: No such file or directory; this system shows no input "
     "devices"},
};

class StartFailureTest : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartFailureTest, SaysWhatAndWhyInOneLineAndTakesNothing) {
    SourceRig rig;
    GetParam().devices(rig.kernel);
    EXPECT_EQ(rig.Start(GetParam().settings), GetParam().error);
    // A start may open devices to look at them before it fails, so the grabs and the descriptors
    // are both checked; -1 marks a device that is closed.
    for (const auto& [path, device] : rig.kernel.devices) {
        EXPECT_FALSE(device.grabbed) << path;
        EXPECT_EQ(device.fd, -1) << path << " left open";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, StartFailureTest, ::testing::ValuesIn(StartFailures),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace drev::testing
