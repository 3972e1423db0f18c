// The PC keyboard through input devices, over scripted devices: which keys
// close the chord switches, what goes through the virtual keyboard (byte
// for byte), and that no key is ever left down anywhere.
#include "tests/evdev/source_rig.h"
#include "platform/typer/uinput/virtual_keyboard_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace drev::testing {
namespace {

// After any script, once the source is gone: no key down in the desktop
// from any device, nothing held by the virtual keyboard, every device
// given back and every switch open.
void ExpectNothingLeft(SourceRig& rig) {
    // The source goes first because the checks below are about what its teardown gives back; while
    // it still lived, a held key or a grab would be no fault.
    rig.source.reset();
    EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
    EXPECT_TRUE(rig.uinput.Held().empty());
    for (const auto& [path, device] : rig.kernel.devices) EXPECT_FALSE(device.grabbed) << path;
    // The braces give six false values, so this one comparison covers all the switches; true would
    // be a switch still closed.
    EXPECT_EQ(rig.switches.down, (std::array<bool, 6>{}));
}

// One row of the table below. The script drives a rig whose first keyboard is already grabbed, and
// both texts are compared whole, so a surplus event fails a row just as a missing one does.
struct Sequence {
    const char* name;
    std::function<void(SourceRig&)> script;  // on Keyboard1, taken at start
    // Switches are lettered A to F and keys by their own names, so a "D down" here comes from the
    // key J, not from the key D.
    const char* switches;                    // the switch changes, in order
    // Events of one frame are joined by commas and the bar stands for the SYN_REPORT that ends it:
    // "KEY_Q 1, KEY_A 0|" is one frame, "KEY_A 1| KEY_A 0|" is two.
    const char* written;                     // what the virtual keyboard got
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Sequence. Without it a failing row would be printed as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

const char* const K = Keyboard1;

// Names become part of the test names, so a new row needs a unique one made of letters, digits and
// underscores. The table must also stay above the instantiation that reads it, since objects in
// one source file are initialised from top to bottom.
const Sequence Sequences[] = {
    {"ChordKeyClosesItsSwitchAndHoldsBackItsScanCode",
     [](SourceRig& rig) {
         // The scan code comes ahead of its key in the frame, so where it goes can only be settled
         // by the key that follows. F closes a switch, and its scan code must vanish with it.
         rig.Send(K, {Event(EV_MSC, MSC_SCAN, 0x70009), Event(EV_KEY, KEY_F, 1)});
         rig.Send(K, {Event(EV_MSC, MSC_SCAN, 0x70009), Event(EV_KEY, KEY_F, 0)});
     },
     "A down, A up", ""},
    {"SixKeysAreTheSixSwitches",
     [](SourceRig& rig) {
         // In this order the keys are switches A to F: F is A, D is B, S is C, J is D, K is E and
         // L is F.
         for (int code : {KEY_F, KEY_D, KEY_S, KEY_J, KEY_K, KEY_L}) rig.Press(K, code);
         // Letting go in the reverse order shows that each release opens the switch of its own
         // key, whatever order the presses came in.
         for (int code : {KEY_L, KEY_K, KEY_J, KEY_S, KEY_D, KEY_F}) rig.Release(K, code);
     },
     "A down, B down, C down, D down, E down, F down, F up, E up, D up, C up, B up, A up", ""},
    {"ChordKeyRepeatsGoNowhere",
     [](SourceRig& rig) {
         rig.Press(K, KEY_J);
         // Value 2 is the kernel's autorepeat. It must neither close the switch a second time nor
         // slip through to the virtual keyboard, which never got the press of J.
         rig.Send(K, {Event(EV_KEY, KEY_J, 2)});
         rig.Send(K, {Event(EV_KEY, KEY_J, 2)});
         rig.Release(K, KEY_J);
     },
     "D down, D up", ""},
    {"OtherKeyPassesWithItsRepeats",
     [](SourceRig& rig) {
         rig.Press(K, KEY_A);
         rig.Send(K, {Event(EV_KEY, KEY_A, 2)});
         rig.Release(K, KEY_A);
     },
     "", "KEY_A 1| KEY_A 2| KEY_A 0|"},
    {"CtrlHeldChordKeyPasses",
     [](SourceRig& rig) {
         // Ctrl goes through before F arrives, so F is part of a shortcut: press and release both
         // pass and switch A stays open.
         rig.Press(K, KEY_LEFTCTRL);
         rig.Tap(K, KEY_F);
         rig.Release(K, KEY_LEFTCTRL);
     },
     "", "KEY_LEFTCTRL 1| KEY_F 1| KEY_F 0| KEY_LEFTCTRL 0|"},
    {"RightAltHeldChordKeyPasses",
     [](SourceRig& rig) {
         // Right Alt counts as a modifier just as Ctrl does; without it K would close switch E.
         rig.Press(K, KEY_RIGHTALT);
         rig.Tap(K, KEY_K);
         rig.Release(K, KEY_RIGHTALT);
     },
     "", "KEY_RIGHTALT 1| KEY_K 1| KEY_K 0| KEY_RIGHTALT 0|"},
    {"SuperHeldChordKeyPasses",
     [](SourceRig& rig) {
         rig.Press(K, KEY_LEFTMETA);
         rig.Tap(K, KEY_L);
         rig.Release(K, KEY_LEFTMETA);
     },
     "", "KEY_LEFTMETA 1| KEY_L 1| KEY_L 0| KEY_LEFTMETA 0|"},
    {"CtrlLetGoFirstChordKeyReleasePassesToo",
     [](SourceRig& rig) {
         rig.Press(K, KEY_LEFTCTRL);
         rig.Press(K, KEY_F);
         // A key's route is chosen at its press and kept until its release. Judged afresh with
         // Ctrl already up, F's release would be taken for a chord key's, and KEY_F would stay
         // down in the virtual keyboard.
         rig.Release(K, KEY_LEFTCTRL);
         rig.Release(K, KEY_F);
     },
     "", "KEY_LEFTCTRL 1| KEY_F 1| KEY_LEFTCTRL 0| KEY_F 0|"},
    {"CtrlAfterChordKeyDownKeepsTheChord",
     [](SourceRig& rig) {
         rig.Press(K, KEY_F);
         // The opposite order: F closed switch A before Ctrl came, so its release must open A even
         // though Ctrl is down by then. Ctrl itself passes as usual.
         rig.Press(K, KEY_LEFTCTRL);
         rig.Release(K, KEY_F);
         rig.Release(K, KEY_LEFTCTRL);
     },
     "A down, A up", "KEY_LEFTCTRL 1| KEY_LEFTCTRL 0|"},
    {"ShiftHeldChordKeyPasses",
     [](SourceRig& rig) {
         rig.Press(K, KEY_RIGHTSHIFT);
         rig.Tap(K, KEY_S);
         rig.Release(K, KEY_RIGHTSHIFT);
     },
     "", "KEY_RIGHTSHIFT 1| KEY_S 1| KEY_S 0| KEY_RIGHTSHIFT 0|"},
    {"KeyRolledIntoAChordArrivesInOrder",
     [](SourceRig& rig) {
         rig.Press(K, KEY_F);
         // A is no chord key and goes through at once, between the presses of F and J, without
         // disturbing switches A and D, which F and J hold closed.
         rig.Press(K, KEY_A);
         rig.Press(K, KEY_J);
         rig.Release(K, KEY_A);
         rig.Release(K, KEY_F);
         rig.Release(K, KEY_J);
     },
     "A down, D down, A up, D up", "KEY_A 1| KEY_A 0|"},
    {"FrameWithAChordKeyAndALetterKeepsTheLetterAndItsScanCode",
     [](SourceRig& rig) {
         // Two keys share one frame, each behind its own scan code, so filtering works event by
         // event and not by whole frames. Scan code 0x70004 shows up as 458756 in the expected
         // text, while F's 0x70009 is gone.
         rig.Send(K, {Event(EV_MSC, MSC_SCAN, 0x70009), Event(EV_KEY, KEY_F, 1),
                      Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 1)});
         // Here the letter comes first and the chord key last, so what is held back sits at the
         // end of the frame; the SYN_REPORT must still follow A's release.
         rig.Send(K, {Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 0),
                      Event(EV_MSC, MSC_SCAN, 0x70009), Event(EV_KEY, KEY_F, 0)});
     },
     "A down, A up", "MSC_SCAN 458756, KEY_A 1| MSC_SCAN 458756, KEY_A 0|"},
    {"ToggleSuspendsAndResumesChordMode",
     [](SourceRig& rig) {
         // The toggle key is used up by the source: no KEY_SCROLLLOCK appears in the expected
         // text. The first F therefore passes as a letter, and the second closes switch A again.
         rig.Tap(K, KEY_SCROLLLOCK);
         rig.Tap(K, KEY_F);
         rig.Tap(K, KEY_SCROLLLOCK);
         rig.Tap(K, KEY_F);
         // One entry for each tap of the toggle, so its release is not told as a second change.
         EXPECT_EQ(rig.events.modes, (std::vector<bool>{false, true}));
     },
     "A down, A up", "KEY_F 1| KEY_F 0|"},
    {"MenuSuspendsAndResumesChordModeAsTheToggleDoes",
     [](SourceRig& rig) {
         EXPECT_TRUE(rig.source->SetChordModeOn(false));
         rig.Tap(K, KEY_F);
         EXPECT_TRUE(rig.source->SetChordModeOn(true));
         EXPECT_TRUE(rig.source->SetChordModeOn(true));  // already on: nothing to tell
         rig.Tap(K, KEY_F);
         // Three calls but two entries: the call that changed nothing returned true and still told
         // nobody.
         EXPECT_EQ(rig.events.modes, (std::vector<bool>{false, true}));
     },
     "A down, A up", "KEY_F 1| KEY_F 0|"},
    {"MenuSwitchWhileAChordKeyIsHeldLetsThatKeyEndItsChord",
     [](SourceRig& rig) {
         rig.Press(K, KEY_F);
         // Turning chord mode off leaves switch A closed, because F closed it and F's release must
         // open it. Only the next tap of F, pressed with the mode off, goes through as a letter.
         rig.source->SetChordModeOn(false);
         rig.Release(K, KEY_F);
         rig.Tap(K, KEY_F);
     },
     "A down, A up", "KEY_F 1| KEY_F 0|"},
    {"ToggleWhileAChordKeyIsHeldLetsThatKeyEndItsChord",
     [](SourceRig& rig) {
         rig.Press(K, KEY_F);
         // The same rule by way of the toggle key, whose whole tap falls between the press and the
         // release of F.
         rig.Tap(K, KEY_SCROLLLOCK);
         rig.Release(K, KEY_F);
         rig.Tap(K, KEY_F);
     },
     "A down, A up", "KEY_F 1| KEY_F 0|"},
    {"ResumedWhileASuspendedKeyIsHeldItsReleasePasses",
     [](SourceRig& rig) {
         rig.Tap(K, KEY_SCROLLLOCK);
         rig.Press(K, KEY_J);
         // J went through while chord mode was off, so the virtual keyboard holds it. Turning the
         // mode on must not turn J into switch D, or KEY_J would never be let go.
         rig.Tap(K, KEY_SCROLLLOCK);
         rig.Release(K, KEY_J);
     },
     "", "KEY_J 1| KEY_J 0|"},
    {"UnplugInTheMiddleOfAChordOpensItsSwitchesAndReleasesPassedKeys",
     [](SourceRig& rig) {
         rig.Press(K, KEY_F);
         rig.Press(K, KEY_K);
         rig.Press(K, KEY_LEFTSHIFT);
         // No releases will ever come from this device. The source learns of the loss when its
         // next read fails, and must then open switches A and E and let go of Shift by itself.
         rig.kernel.Unplug(K);
         rig.Deliver();
         // ASSERT and not EXPECT, as the next check reads the first notice. A failure leaves just
         // this script, and the comparisons after it still run.
         ASSERT_EQ(rig.notices.size(), 1u);
         EXPECT_EQ(rig.notices[0],
                   "cannot read /dev/input/event3: No such device; it was unplugged, or the machine was suspended");
         EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
         // A descriptor number can be handed out again after a close, so leaving the old one in
         // this list could make the program wait on an unrelated file.
         EXPECT_EQ(rig.events.watched, (std::vector<int>{rig.kernel.WatchFd(), ScriptedUinput::Fd}))
             << "not the closed device";
     },
     "A down, E down, A up, E up", "KEY_LEFTSHIFT 1| KEY_LEFTSHIFT 0|"},
    {"KeyboardPluggedInIsTaken",
     [](SourceRig& rig) {
         // Plugging only changes the scripted machine; the source takes the keyboard when Deliver
         // lets it see the change.
         rig.kernel.Plug(Keyboard2, PcKeyboard("Second keyboard"));
         rig.Deliver();
         EXPECT_TRUE(rig.kernel.Grabbed(Keyboard2));
         EXPECT_EQ(rig.notices,
                   std::vector<std::string>{"took /dev/input/event7 \"Second keyboard\" (vendor:product 1234:5678)"});
         // The second keyboard feeds the same six switches and the same virtual keyboard: its L
         // closes switch F, its B passes.
         rig.Tap(Keyboard2, KEY_L);
         rig.Tap(Keyboard2, KEY_B);
     },
     "F down, F up", "KEY_B 1| KEY_B 0|"},
    {"MousePluggedInIsLeftAlone",
     [](SourceRig& rig) {
         DeviceSpec mouse = PcKeyboard("Keyboard with a trackpoint");
         // The spec otherwise has the keys of a full keyboard, so the relative axes alone decide
         // that it is left alone. Grabbing it would take the pointer from the desktop too.
         mouse.relativeAxes = true;
         rig.kernel.Plug(Keyboard2, mouse);
         rig.Deliver();
         EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2));
         rig.Tap(Keyboard2, KEY_F);
     },
     "", ""},
    {"KeyHeldOnTwoKeyboardsGoesUpWhenTheLastLetsGo",
     [](SourceRig& rig) {
         rig.kernel.Plug(Keyboard2, PcKeyboard());
         rig.Deliver();
         rig.Press(K, KEY_LEFTSHIFT);
         rig.Press(Keyboard2, KEY_LEFTSHIFT);
         // The virtual keyboard has one state for each key, so Shift may go up only when no
         // keyboard holds it any more. Four physical events thus become one press and one release.
         rig.Release(K, KEY_LEFTSHIFT);
         EXPECT_EQ(rig.uinput.Held(), std::set<int>{KEY_LEFTSHIFT});
         rig.Release(Keyboard2, KEY_LEFTSHIFT);
     },
     "", "KEY_LEFTSHIFT 1| KEY_LEFTSHIFT 0|"},
    {"ChordKeysOfTwoKeyboardsShareTheSwitches",
     [](SourceRig& rig) {
         rig.kernel.Plug(Keyboard2, PcKeyboard());
         rig.Deliver();
         rig.Press(K, KEY_F);
         rig.Press(Keyboard2, KEY_F);
         // Holders are counted for switches as for passed keys: A closes at the first F, stays
         // closed through this release, and opens when the second keyboard lets go.
         rig.Release(K, KEY_F);
         rig.Release(Keyboard2, KEY_F);
     },
     "A down, A up", ""},
    {"DroppedEventsAreMadeGoodFromTheKeyState",
     [](SourceRig& rig) {
         rig.Press(K, KEY_A);
         rig.Press(K, KEY_F);
         // The reader fell behind: the kernel dropped A's and F's releases
         // and Q's press, and says so.
         auto& device = rig.kernel.devices.at(K);
         // Changing the key state without queueing events is what a loss looks like to the reader:
         // the kernel knows the truth, the event stream does not.
         device.down.reset(KEY_A);
         device.down.reset(KEY_F);
         device.down.set(KEY_Q);
         // After SYN_DROPPED, everything up to and including the next SYN_REPORT is stale, so the
         // press of Z queued below must be ignored. The key state is read instead.
         device.queue.push_back(Event(EV_SYN, SYN_DROPPED, 0));
         device.queue.push_back(Event(EV_KEY, KEY_Z, 1));
         device.queue.push_back(Event(EV_SYN, SYN_REPORT, 0));
         // The difference between the old and the real state goes out as one frame: Q's press and
         // A's release. F's lost release shows up as switch A opening.
         rig.Deliver();
         // Q was learned from the key state alone, yet its release passes like any other, so the
         // source has to record it as held.
         rig.Release(K, KEY_Q);
     },
     "A down, A up", "KEY_A 1| KEY_Q 1, KEY_A 0| KEY_Q 0|"},
    {"PressesAlreadyInTheKeyStateAfterDroppedEventsCountOnce",
     [](SourceRig& rig) {
         // Z and Shift went down while the kernel dropped events; what it
         // still held after SYN_DROPPED is in its key state already.
         auto& device = rig.kernel.devices.at(K);
         device.down.set(KEY_Z);
         device.down.set(KEY_LEFTSHIFT);
         // Z's press lies inside the stale stretch and is skipped. Shift's press comes after the
         // SYN_REPORT and looks live, but the key state has already told of it, so it must not go
         // out a second time.
         for (const input_event& event : {Event(EV_SYN, SYN_DROPPED, 0), Event(EV_KEY, KEY_Z, 1),
                                          Event(EV_SYN, SYN_REPORT, 0), Event(EV_KEY, KEY_LEFTSHIFT, 1),
                                          Event(EV_SYN, SYN_REPORT, 0)})
             device.queue.push_back(event);
         // Both keys go out in a single frame with Shift ahead of Z, so that the letter is typed
         // shifted.
         rig.Deliver();
         rig.Release(K, KEY_Z);
         rig.Release(K, KEY_LEFTSHIFT);
     },
     "", "KEY_LEFTSHIFT 1, KEY_Z 1| KEY_Z 0| KEY_LEFTSHIFT 0|"},
    {"BurstLongerThanAReadIsMadeGoodOnce",
     [](SourceRig& rig) {
         // 40 taps of A read in time, then the kernel's buffer overflowed:
         // 400 events more were lost or are stale, F and Shift stayed down.
         for (int tap = 0; tap < 40; ++tap) rig.kernel.Tap(K, KEY_A);
         auto& device = rig.kernel.devices.at(K);
         device.queue.push_back(Event(EV_SYN, SYN_DROPPED, 0));
         // A tap is four events, a press and a release each with its SYN_REPORT, so 100 taps of B
         // are the 400 stale events. With the 160 of A, the marker and the last four, 565 are
         // queued before the source reads any.
         for (int event = 0; event < 100; ++event) rig.kernel.Tap(K, KEY_B);
         rig.kernel.Press(K, KEY_F);
         rig.kernel.Press(K, KEY_LEFTSHIFT);
         // The size is taken before Deliver, because the calls on the scripted kernel above only
         // queue events and the source has written nothing for them yet.
         const std::size_t before = rig.uinput.written.size();
         rig.Deliver();
         // The count includes SYN_REPORT events: 40 times 4 is 160, and Shift's press with its
         // report makes 162. A trace of B, or Shift told twice, would raise it.
         EXPECT_EQ(rig.uinput.written.size() - before, 40u * 4 + 2) << "the taps of A, then Shift's press";
         EXPECT_EQ(rig.uinput.Held(), std::set<int>{KEY_LEFTSHIFT});
         rig.Release(K, KEY_F);
         rig.Release(K, KEY_LEFTSHIFT);
         // The 160 events of A are checked by now and cut from the front, so that the row's
         // expected text need not spell out forty taps.
         rig.uinput.written.erase(rig.uinput.written.begin(), rig.uinput.written.begin() + 40 * 4);
     },
     "A down, A up", "KEY_LEFTSHIFT 1| KEY_LEFTSHIFT 0|"},
    {"EmergencyKeyHeldBackGoesOnWhenAnotherOfThemIsLetGo",
     [](SourceRig& rig) {
         rig.Press(K, KEY_BACKSPACE);
         rig.Press(K, KEY_ESC);
         // Escape was pressed while Backspace was down, so it may be part of the emergency exit
         // and is held back. Its repeat is swallowed as well: just one press is sent on later.
         rig.Send(K, {Event(EV_KEY, KEY_ESC, 2)});
         EXPECT_EQ(rig.Written(), "KEY_BACKSPACE 1|");
         // With Backspace going up the combination is broken, so Escape's press is sent after all,
         // in the same frame and ahead of Backspace's release, which keeps the order in which the
         // keys were struck.
         rig.Release(K, KEY_BACKSPACE);
         rig.Release(K, KEY_ESC);
     },
     "", "KEY_BACKSPACE 1| KEY_ESC 1, KEY_BACKSPACE 0| KEY_ESC 0|"},
    {"EmergencyKeysHeldBackGoOnInOrderBeforeAnotherKey",
     [](SourceRig& rig) {
         rig.Press(K, KEY_ENTER);
         rig.Press(K, KEY_ESC);
         // A key outside the three means ordinary typing. The held Escape goes out before A in A's
         // own frame; otherwise the desktop would see the two in the wrong order.
         rig.Press(K, KEY_A);
         for (int code : {KEY_A, KEY_ESC, KEY_ENTER}) rig.Release(K, code);
     },
     "", "KEY_ENTER 1| KEY_ESC 1, KEY_A 1| KEY_A 0| KEY_ESC 0| KEY_ENTER 0|"},
    {"SpaceBackspaceAndEnterGoToTheEngineWhileItReadsThem",
     [](SourceRig& rig) {
         rig.wiring.SetBrailleKeysWanted(true);  // Braille mode with a table
         // The keypad's Enter stands for Enter here. While the engine wants these keys, the taps
         // go into its queue and not to the virtual keyboard.
         for (int code : {KEY_SPACE, KEY_BACKSPACE, KEY_KPENTER}) rig.Tap(K, code);
         rig.Press(K, KEY_LEFTSHIFT);
         rig.Tap(K, KEY_SPACE);  // Shift+Space is the application's
         rig.Release(K, KEY_LEFTSHIFT);
         std::string taken;
         while (const auto key = rig.wiring.TakeBrailleKey()) taken += std::to_string(static_cast<int>(*key));
         // The digits are the enum values in the order of the taps: space 0, Backspace 1, Enter 2.
         // Three digits also show that a release adds nothing and that Shift+Space was not queued.
         EXPECT_EQ(taken, "012");
         // Once the engine no longer wants them, the next Space goes through the virtual keyboard
         // again and leaves the queue empty.
         rig.wiring.SetBrailleKeysWanted(false);
         rig.Tap(K, KEY_SPACE);
         EXPECT_FALSE(rig.wiring.TakeBrailleKey());
     },
     "", "KEY_LEFTSHIFT 1| KEY_SPACE 1| KEY_SPACE 0| KEY_LEFTSHIFT 0| KEY_SPACE 1| KEY_SPACE 0|"},
    {"OtherProgramsVirtualKeyboardPluggedInIsLeftAlone",
     [](SourceRig& rig) {
         DeviceSpec remote = PcKeyboard("Remote desktop keyboard");
         remote.madeBySoftware = true;  // by uinput, claiming USB
         rig.kernel.Plug(Keyboard2, remote);
         rig.Deliver();
         EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2));
         rig.Tap(Keyboard2, KEY_F);
     },
     "", ""},
    {"OwnVirtualKeyboardIsNeverTaken",
     [](SourceRig& rig) {
         // Taking its own virtual keyboard would feed the source its own output in a loop. Here
         // the device is marked only by its name and its bus.
         DeviceSpec own = PcKeyboard(VirtualKeyboardName);
         own.bus = BUS_VIRTUAL;
         rig.kernel.Plug(Keyboard2, own);
         rig.Deliver();
         EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2));
         EXPECT_TRUE(rig.notices.empty());
     },
     "", ""},
};

class KeyboardSequenceTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardSequenceTest, RoutesEveryKeyAndLeavesNothingDown) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    // The scripts rely on a keyboard already grabbed, so a failure here ends the test before a
    // script can give misleading results.
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    ASSERT_TRUE(rig.kernel.Grabbed(Keyboard1));
    GetParam().script(rig);
    // Both texts are compared before the last check destroys the source, because releases made
    // during teardown could otherwise hide a key the script left down.
    EXPECT_EQ(rig.Switches(), GetParam().switches);
    EXPECT_EQ(rig.Written(), GetParam().written);
    ExpectNothingLeft(rig);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeyboardSequenceTest, ::testing::ValuesIn(Sequences),
                         [](const auto& test) { return std::string(test.param.name); });

// Everything but the six keys reaches the desktop as it was read: the
// same bytes, the same order, timestamps and all.
TEST(KeyboardPassThrough, OtherEventsGoThroughByteForByte) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_EQ(rig.source->Where(), "every keyboard in /dev/input, now /dev/input/event3 \"Scripted keyboard\"; "
                                   "emergency exit Backspace+Escape+Enter held together");
    // The list mixes in a key code without a name, a switch event and a raw code, so a filter that
    // passed only familiar events would fail here.
    std::vector<input_event> sent = {
        Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 1), Event(EV_SYN, SYN_REPORT, 0),
        Event(EV_KEY, KEY_A, 2),          Event(EV_SYN, SYN_REPORT, 0),
        Event(EV_KEY, 0x2fe, 1),          Event(EV_SYN, SYN_REPORT, 0),  // a code without a name
        Event(EV_MSC, MSC_SCAN, 0x70004), Event(EV_KEY, KEY_A, 0), Event(EV_SYN, SYN_REPORT, 0),
        Event(EV_KEY, 0x2fe, 0),          Event(EV_SW, SW_TABLET_MODE, 1), Event(EV_SYN, SYN_REPORT, 0),
        Event(EV_MSC, MSC_RAW, 42),       Event(EV_SYN, SYN_REPORT, 0),
    };
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Each event gets its own time, from 7 microseconds for the first to 14007 for the
        // fifteenth, so a new timestamp or a swapped pair shows up in the byte comparison.
        sent[i].time.tv_sec = 1700000000;
        sent[i].time.tv_usec = static_cast<long>(i * 1000 + 7);
    }
    auto& queue = rig.kernel.devices.at(Keyboard1).queue;
    queue.insert(queue.end(), sent.begin(), sent.end());
    rig.Deliver();
    // The sizes must match before memcmp runs, since it reads as many events from the written list
    // as were sent.
    ASSERT_EQ(rig.uinput.written.size(), sent.size()) << rig.Written();
    EXPECT_EQ(std::memcmp(rig.uinput.written.data(), sent.data(), sent.size() * sizeof(input_event)), 0)
        << rig.Written();
}

// Keyboards not taken are named in the start-up line, with the reason;
// devices without the six keys are not worth a word.
TEST(KeyboardTaking, VirtualKeyboardsAndKeyboardsWithAPointerAreLeftAloneAndNamed) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    DeviceSpec trackpoint = PcKeyboard("Keyboard with a trackpoint");
    trackpoint.relativeAxes = true;
    rig.kernel.Add("/dev/input/event4", trackpoint);
    DeviceSpec remapper = PcKeyboard("keyd virtual keyboard");
    remapper.bus = BUS_VIRTUAL;
    remapper.madeBySoftware = true;
    rig.kernel.Add("/dev/input/event5", remapper);
    rig.kernel.Add("/dev/input/event6", SixButtonPad());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    for (const char* path : {"/dev/input/event4", "/dev/input/event5", "/dev/input/event6"})
        EXPECT_FALSE(rig.kernel.Grabbed(path)) << path;
    // The pad at event6 is missing from this text because it lacks the six letter keys, while both
    // devices that have them are listed, each with its own reason.
    EXPECT_EQ(rig.source->Where(),
              "every keyboard in /dev/input, now /dev/input/event3 \"Scripted keyboard\"; left alone: "
              "/dev/input/event4 \"Keyboard with a trackpoint\" (vendor:product 1234:5678) (also a pointer), "
              "/dev/input/event5 \"keyd virtual keyboard\" (vendor:product 1234:5678) (a virtual keyboard); "
              "emergency exit Backspace+Escape+Enter held together");
    ExpectNothingLeft(rig);
}

TEST(KeyboardTaking, KeyHeldAtStartIsLetGoFirstThenTheKeyboardIsTaken) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    // The desktop has seen this press. Grabbing the keyboard now would keep the release from it,
    // and Enter would go on repeating there.
    rig.kernel.Send(Keyboard1, {Event(EV_KEY, KEY_ENTER, 1)});  // the Enter that started the program
    // The scripted kernel runs this hook while the source waits, so the release arrives within the
    // start and the grab can follow at once.
    rig.kernel.whileWaiting = [&rig] { rig.kernel.Release(Keyboard1, KEY_ENTER); };
    EvdevSourceSettings settings = SourceRig::Keyboards();
    settings.startWait = std::chrono::milliseconds(1000);
    ASSERT_EQ(rig.Start(settings), "");
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    // Enter went down and up in the desktop; nothing went through twice.
    EXPECT_EQ(EventsText(rig.kernel.desktop.received[Keyboard1]), "KEY_ENTER 1| KEY_ENTER 0|");
    EXPECT_EQ(rig.Written(), "");
    ExpectNothingLeft(rig);
}

TEST(KeyboardTaking, KeyStillHeldAfterTheStartIsTakenOnceItGoesUp) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    rig.kernel.Send(Keyboard1, {Event(EV_KEY, KEY_ENTER, 1)});
    // A held key does not make the start fail: the source runs, and the grab is put off until the
    // keyboard has no key down.
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    rig.Tap(Keyboard1, KEY_F);  // while Enter is down the keyboard is the desktop's alone
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    rig.Release(Keyboard1, KEY_ENTER);
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    rig.Tap(Keyboard1, KEY_F);
    EXPECT_EQ(rig.Switches(), "A down, A up");
    // The first tap of F is here because the keyboard was still the desktop's; the second is not,
    // as it closed switch A after the grab.
    EXPECT_EQ(EventsText(rig.kernel.desktop.received[Keyboard1]),
              "KEY_ENTER 1| KEY_F 1| KEY_F 0| KEY_ENTER 0|");
    ExpectNothingLeft(rig);
}

TEST(KeyboardTaking, KeyPressedDuringTheGrabGivesTheKeyboardBack) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    // The press falls between the source's look at the key state and the grab taking hold. A
    // single check before the grab would miss it, so the state has to be looked at again
    // afterwards.
    rig.kernel.duringGrab = [&rig] { rig.kernel.Send(Keyboard1, {Event(EV_KEY, KEY_A, 1)}); };
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    rig.Release(Keyboard1, KEY_A);  // reaches the desktop, which saw the press
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_EQ(rig.Written(), "");
    ExpectNothingLeft(rig);
}

TEST(KeyboardTaking, KeyTappedJustBeforeTheGrabIsNotTypedTwice) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    // This time the key is up again once the grab holds, so the keyboard is kept. But the tap
    // still waits in the device's queue, and reading it as new input would type A a second time.
    rig.kernel.duringGrab = [&rig] { rig.kernel.Tap(Keyboard1, KEY_A); };  // reaches the desktop
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    rig.Deliver();
    EXPECT_EQ(rig.Written(), "");
    EXPECT_EQ(EventsText(rig.kernel.desktop.received[Keyboard1]), "KEY_A 1| KEY_A 0|");
    ExpectNothingLeft(rig);
}

TEST(KeyboardSafety, EmergencySequenceGivesEverythingBackAndEnds) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    rig.kernel.Add(Keyboard2, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    // J closes switch D on the other keyboard, so the emergency exit has to clean up more than the
    // keyboard it was pressed on.
    rig.Press(Keyboard2, KEY_J);
    rig.Press(Keyboard1, KEY_BACKSPACE);
    rig.Press(Keyboard1, KEY_ESC);
    EXPECT_EQ(rig.events.failed, "");
    rig.Press(Keyboard1, KEY_ENTER);
    EXPECT_EQ(rig.events.failed,
              "emergency exit Backspace+Escape+Enter: every device and every key given back");
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2));
    EXPECT_TRUE(rig.uinput.Held().empty());
    EXPECT_EQ(rig.switches.down, (std::array<bool, 6>{}));
    EXPECT_EQ(rig.Written(), "KEY_BACKSPACE 1| KEY_BACKSPACE 0|") << "Escape and Enter never reach the desktop";
    // The physical releases now reach the desktop directly.
    rig.Release(Keyboard1, KEY_ENTER);
    // The other keys are still physically down, but the desktop never got their presses from these
    // devices, so nothing counts as down there.
    EXPECT_EQ(rig.kernel.desktop.KeysDown(), std::vector<std::string>{});
}

// Pause (the program stops, or its login session is no longer the active
// one): every grab, key and switch given back; the keyboards then belong
// to the desktop alone until Resume takes each again once its keys are up.
TEST(KeyboardPause, GivesEverythingBackAndResumeTakesTheKeyboardsAgain) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    rig.Press(Keyboard1, KEY_F);
    rig.Press(Keyboard1, KEY_LEFTSHIFT);
    rig.source->Pause();
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_TRUE(rig.uinput.Held().empty());
    EXPECT_EQ(rig.switches.down, (std::array<bool, 6>{}));
    // These releases go straight to the desktop, without presses it ever saw; the source already
    // let go of both keys at the Pause.
    rig.Release(Keyboard1, KEY_LEFTSHIFT);
    rig.Release(Keyboard1, KEY_F);
    rig.Tap(Keyboard1, KEY_J);  // another user's typing: the desktop's alone
    rig.kernel.Plug(Keyboard2, PcKeyboard("Second keyboard"));
    rig.Deliver();
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2)) << "not taken while paused";
    rig.Press(Keyboard2, KEY_A);
    // Resume takes each keyboard on its own terms: the first has no key down and is grabbed at
    // once, the second waits for its A.
    rig.source->Resume();
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard2)) << "A is down on it";
    rig.Release(Keyboard2, KEY_A);
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard2));
    rig.Tap(Keyboard1, KEY_K);
    rig.Tap(Keyboard2, KEY_B);
    EXPECT_EQ(rig.Switches(), "A down, A up, E down, E up");
    EXPECT_EQ(rig.Written(), "KEY_LEFTSHIFT 1| KEY_LEFTSHIFT 0| KEY_B 1| KEY_B 0|");
    EXPECT_EQ(EventsText(rig.kernel.desktop.received[Keyboard1]),
              "KEY_LEFTSHIFT 0| KEY_F 0| KEY_J 1| KEY_J 0|");
    // One notice for two grabs: taking the first keyboard back after a pause is not told, while
    // the second had never been taken before.
    EXPECT_EQ(rig.notices,
              std::vector<std::string>{"took /dev/input/event7 \"Second keyboard\" (vendor:product 1234:5678)"});
    ExpectNothingLeft(rig);
}

// Paused for two reasons (stopped while another session is in front), the
// keyboards are taken again only when both are over.
TEST(KeyboardPause, PausesNestAndStopWhilePausedLeavesNothingTaken) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    // A count that went below zero here would swallow the first Pause below and leave the keyboard
    // grabbed.
    rig.source->Resume();  // without a Pause: nothing
    rig.source->Pause();
    rig.source->Pause();
    rig.source->Resume();
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    rig.source->Resume();
    EXPECT_TRUE(rig.kernel.Grabbed(Keyboard1));
    // Two grabs in all, one by the start and one by the Resume that ended the last pause; the
    // Resume in between took nothing.
    EXPECT_EQ(std::count(rig.kernel.log.begin(), rig.kernel.log.end(), "took /dev/input/event3"), 2);
    rig.source->Pause();
    rig.source->Stop();
    rig.source->Resume();  // stopped: stays given back
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    ExpectNothingLeft(rig);
}

// The desktop's lights reach the keyboards taken, through the virtual
// keyboard; Scroll Lock shows whether chord keys are on, and is the
// desktop's again once the keyboard is given back.
TEST(KeyboardLights, DesktopsLightsGoThroughAndScrollLockShowsChordMode) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 0, CAPSL 0, SCROLLL 1");
    // The desktop sets lights on the virtual keyboard, and the source reads them back from it as
    // LED events, to copy to each keyboard it has taken.
    rig.uinput.feedback = {Event(EV_LED, LED_CAPSL, 1), Event(EV_LED, LED_NUML, 1), Event(EV_SYN, SYN_REPORT, 0)};
    rig.Deliver();
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 1");
    rig.Tap(Keyboard1, KEY_SCROLLLOCK);  // chord keys off
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 0");
    rig.Tap(Keyboard1, KEY_SCROLLLOCK);
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 1");
    rig.source->SetChordModeOn(false);  // the tray menu, as the toggle key
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 0");
    rig.source->SetChordModeOn(true);
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 1");
    rig.source->Pause();
    // The desktop never lit Scroll Lock, so giving the keyboard back puts that light out and
    // leaves the other two as the desktop set them.
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 0");
    rig.source->Resume();
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 1");
    rig.kernel.Plug(Keyboard2, PcKeyboard("Second keyboard"));
    rig.Deliver();
    // The desktop does not send its lights again for a new keyboard, so the source must remember
    // the last ones and apply them when it takes the device.
    EXPECT_EQ(rig.kernel.Lights(Keyboard2), "NUML 1, CAPSL 1, SCROLLL 1") << "a keyboard taken later too";
    rig.source.reset();
    EXPECT_EQ(rig.kernel.Lights(Keyboard1), "NUML 1, CAPSL 1, SCROLLL 0");
}

TEST(KeyboardSafety, ReleaseHeldKeysGivesEverythingBack) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    rig.Press(Keyboard1, KEY_D);
    rig.Press(Keyboard1, KEY_LEFTSHIFT);
    // The call names no source, so a running one has to be reachable from process-wide state. The
    // rig's source still exists afterwards, which shows that giving back does not depend on its
    // destructor.
    ReleaseAllHeldKeys();  // what a signal or exit() does
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
    EXPECT_TRUE(rig.uinput.Held().empty());
    EXPECT_EQ(rig.switches.down, (std::array<bool, 6>{}));
    EXPECT_EQ(rig.Written(), "KEY_LEFTSHIFT 1| KEY_LEFTSHIFT 0|");
}

TEST(KeyboardSafety, VirtualKeyboardFailureGivesTheKeyboardsBack) {
    SourceRig rig;
    rig.kernel.Add(Keyboard1, PcKeyboard());
    ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
    rig.uinput.failWith = EIO;
    // A has to go through the virtual keyboard, so this press meets the failing write. Keeping the
    // grab after that would leave the user with a keyboard that types nothing.
    rig.Press(Keyboard1, KEY_A);
    EXPECT_EQ(rig.events.failed,
              "cannot write to the virtual keyboard /dev/uinput: Input/output error; every device given back");
    EXPECT_FALSE(rig.kernel.Grabbed(Keyboard1));
}

}  // namespace
}  // namespace drev::testing
