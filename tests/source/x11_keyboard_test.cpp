// drev-keyboard --port keyboard:x11 end to end: keys pressed on the server's
// own keyboard while xterm or a Qt line edit has the focus, under openbox.
// Google Test first: the X headers define names such as None and Bool.
#include <gtest/gtest.h>

#include "engine/chord_tables.h"
#include "tests/source/xsupport/desktop_rig.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <regex>
#include <sys/wait.h>
#include <thread>

namespace drev::test {
namespace {

using namespace std::chrono_literals;
using Receiver = LineReceiver::Kind;

constexpr const char* Indicator = "DREV Mode indictor";
// The indicator strip's frame while the chord keys are suspended.
constexpr unsigned long SuspendedFrame = 0xFFA000;

std::unique_ptr<DesktopRig> StartRig(Receiver receiver, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--port", "keyboard:x11"});
    std::string error;
    auto rig = DesktopRig::Start(receiver, options, error);
    EXPECT_TRUE(rig) << error;
    return rig;
}

// The chord keys (on the PC keyboard) of the letters chord: "[KL]" for the
// chord that types `letter` in the letters column.
std::string ChordFor(char letter) {
    constexpr const char* PcKeyOf = "FDSJKL";  // chord keys A to F
    for (int code = 1; code <= 63; ++code) {
        if (ConstLayoutText(ConstChordRow(code), LettersColumn) != std::string(1, letter)) continue;
        std::string keys;
        for (int key = 0; key < 6; ++key)
            if (code & (1 << key)) keys += PcKeyOf[key];
        return "[" + keys + "]";
    }
    return "?";
}

struct Row {
    const char* name;
    std::string script;
    std::string expected;  // the line, a regular expression; {find} is what Ctrl+F gives the receiver
    bool suspendedAfter = false;
};

std::vector<Row> Table() {
    return {
        {"F, J+K, K gives age", "[F] [JK] [K]", "age"},
        {"letter keys pass", "a space", "a "},
        {"Ctrl+F passes", "+ctrl +F -F -ctrl", "{find}"},
        {"Caps Lock on: still chord keys", "caps [F] caps", "a"},
        {"toggle off: F types f", "scroll F", "f", true},
        {"toggle on again", "scroll [F]", "a"},
        {"a key rolled into a chord arrives before it", "+K +a ~ -a -K", "ae"},
        {"a key pressed while a chord key is down and let go after", "+F +space ~ -F -space", " a"},
        {"a key right after a chord's release comes after it", "+F ~ -F space", "a "},
        {"quick J+K, held 20 ms, gives g", "+J +K w20 -J -K", "g"},
        {"quick F+D+S, held 15 ms, is a backspace", "a +F +D +S w15 -F -D -S", ""},
        {"J and K rolled 10 ms apart give g", "+J w10 +K w10 -J w8 -K", "g"},
        {"a chord key held for 2 s: the engine repeats, the server's repeats go nowhere", "+F w2000 -F", "aa+"},
        {"the toggle while a chord key is held: the chord is typed, then the keys type letters",
         "+F ~ scroll -F F", "af", true},
        {"toggled back", "scroll", ""},
        {"chords whose output is f, d, s, j, k, l close no switch",
         ChordFor('f') + " " + ChordFor('d') + " " + ChordFor('s') + " " + ChordFor('j') + " " + ChordFor('k') +
             " " + ChordFor('l'),
         "fdsjkl"},
    };
}

std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text) shown += static_cast<unsigned char>(c) < 0x20 ? "^" + std::string(1, static_cast<char>(c + 0x40)) : std::string(1, c);
    return shown;
}

class X11KeyboardTest : public ::testing::TestWithParam<Receiver> {};

// Each row ends with Enter, which passes: what the row typed, and nothing
// after it, is that line. (Ctrl+F does nothing in a line edit, and is ^F
// in a terminal's line.)
TEST_P(X11KeyboardTest, TypesTheTableOfKeysIntoTheFocusedApplication) {
    auto rig = StartRig(GetParam());
    ASSERT_TRUE(rig);
    const std::string find = GetParam() == Receiver::Qt ? "" : "\x06";
    const Window indicator = rig->FindWindow(Indicator);
    ASSERT_NE(indicator, 0u);

    for (const Row& row : Table()) {
        SCOPED_TRACE(row.name);
        rig->Play(row.script + " enter");
        const std::regex expected(std::regex_replace(row.expected, std::regex("\\{find\\}"), find));
        const std::optional<std::string> line = rig->Receiver().NextLine();
        ASSERT_TRUE(line) << "no line arrived";
        EXPECT_TRUE(std::regex_match(*line, expected)) << "typed: \"" << Visible(*line) << "\"";
        // The strip is drawn anew a moment later.
        EXPECT_TRUE(WaitFor([&] { return (rig->Pixel(indicator, 1, 1) == SuspendedFrame) == row.suspendedAfter; }))
            << std::hex << rig->Pixel(indicator, 1, 1);
    }
    // Nothing typed late: the next line holds only what is typed for it.
    rig->Play("g enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "g");
    EXPECT_EQ(rig->ActiveWindow(), rig->ReceiverWindow());
    // The private desktop has no tray: the start says so, and nothing else.
    EXPECT_EQ(rig->Messages(),
              (std::vector<std::string>{"drev-keyboard: port: keyboard:x11 (chord keys on every keyboard of the X11 "
                                        "session: F D S = A B C, J K L = D E F; toggle key: Scroll Lock); typer: xtest (X11 session)",
                                        "drev-keyboard: notice: no tray on this desktop yet (no StatusNotifierWatcher "
                                        "with a host on the session bus, no X11 tray); the tray icon appears when a "
                                        "tray starts (on GNOME, the AppIndicator extension, "
                                        "gnome-shell-extension-appindicator)"}));
}

INSTANTIATE_TEST_SUITE_P(Receivers, X11KeyboardTest, ::testing::Values(Receiver::Qt, Receiver::Xterm),
                         [](const auto& test) { return test.param == Receiver::Qt ? "QtLineEdit" : "Xterm"; });

// In Braille mode with a table the space bar, Backspace and Enter are the
// Braille keyboard's own: they end the contracted word or take back its
// last cell (English grade 2: b alone "but", h dots 1 2 5, i dots 2 4, a
// dot 1); out of Braille mode they are the application's again.
TEST(X11KeyboardBrailleTest, SpaceBackspaceAndEnterBesideTheDots) {
    auto rig = StartRig(Receiver::Xterm, {"--braille-table", "en-ueb-g2.ctb"});
    ASSERT_TRUE(rig);
    rig->Play("[FDSJL] [FDSJKL] [FD] (space) [FDK] [DJ] [F] (backspace) enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "but hi");
    rig->Play("[SJKL] [FDSJKL] g space backspace g enter");  // the way out, then the keys pass
    EXPECT_EQ(rig->Receiver().NextLine(), "gg");
}

// Keys held down, as the master keyboard and the XTEST device see them.
std::vector<int> KeysDown(Display* display) {
    std::vector<int> down;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8))) down.push_back(code);
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    for (int i = 0; i < count; ++i) {
        if (std::string(devices[i].name) != "Virtual core XTEST keyboard") continue;
        XDevice* device = XOpenDevice(display, devices[i].id);
        XDeviceState* state = device != nullptr ? XQueryDeviceState(display, device) : nullptr;
        XInputClass* item = state != nullptr ? state->data : nullptr;
        for (int c = 0; state != nullptr && c < state->num_classes; ++c) {
            if (item->c_class == KeyClass) {
                const auto* key = reinterpret_cast<XKeyState*>(item);
                for (int code = 0; code < key->num_keys; ++code)
                    if (key->keys[code / 8] & (1 << (code % 8))) down.push_back(1000 + code);
            }
            item = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(item) + item->length);
        }
        if (state != nullptr) XFreeDeviceState(state);
        if (device != nullptr) XCloseDevice(display, device);
    }
    if (devices != nullptr) XFreeDeviceList(devices);
    return down;
}

// Ended while a chord key and a key it typed on are held: the key typed on
// goes up, every key is given back, nothing stays down anywhere.
TEST(X11KeyboardExitTest, GivesEveryKeyBackAndLeavesNoKeyDown) {
    auto rig = StartRig(Receiver::Xterm);
    ASSERT_TRUE(rig);
    rig->Play("+F +g ~");
    const int status = rig->EndProgram(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    rig->Play("-g -F");
    EXPECT_TRUE(WaitFor([&] { return KeysDown(rig->display()).empty(); }))
        << "keys down: " << ::testing::PrintToString(KeysDown(rig->display()));
    // The g typed on went up once: no auto-repeat; and the keys are the
    // application's again.
    rig->Play("F J enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "gfj");
}

// The server's own keyboard (its slave device, not the XTEST one).
int ServerKeyboard(Display* display) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int keyboard = -1;
    for (int i = 0; i < count; ++i)
        if (devices[i].use == XISlaveKeyboard && std::string(devices[i].name).find("XTEST") == std::string::npos)
            keyboard = devices[i].deviceid;
    XIFreeDeviceInfo(devices);
    return keyboard;
}

// A passive grab of the key on the server's own keyboard, as any client
// may make; false if another client holds it already.
bool GrabServerKey(Display* display, int keycode, int modifiers = 0) {
    const int keyboard = ServerKeyboard(display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{keyboard, static_cast<int>(sizeof bits), bits};
    XIGrabModifiers set{modifiers, 0};
    return XIGrabKeycode(display, keyboard, keycode, DefaultRootWindow(display), XIGrabModeAsync, XIGrabModeAsync,
                         False, &mask, 1, &set) == 0;
}

void UngrabServerKey(Display* display, int keycode, int modifiers = 0) {
    XIGrabModifiers set{modifiers, 0};
    XIUngrabKeycode(display, ServerKeyboard(display), keycode, DefaultRootWindow(display), 1, &set);
    XSync(display, False);
}

// Whether another client holds a passive grab of the key (F: X keycode 41)
// on the server's own keyboard: a grab of it, tried here, is refused.
bool KeyTakenElsewhere(Display* display, int keycode = 41, int modifiers = 0) {
    if (!GrabServerKey(display, keycode, modifiers)) return true;
    UngrabServerKey(display, keycode, modifiers);
    return false;
}

// Stopped by Ctrl+Z (or SIGTTIN, SIGTTOU), the program first gives the
// keys back, so the keyboard types as if it were not running; continued,
// it takes them again and chords work as before.
TEST(X11KeyboardStopTest, GivesTheKeysBackWhileStoppedAndTakesThemAgain) {
    auto rig = StartRig(Receiver::Xterm);
    ASSERT_TRUE(rig);
    const pid_t program = rig->ProgramPid();
    ASSERT_TRUE(KeyTakenElsewhere(rig->display()));
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_EQ(kill(program, signal), 0);
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return waitpid(program, &status, WUNTRACED | WNOHANG) == program; }));
        ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == signal) << status;
        EXPECT_FALSE(KeyTakenElsewhere(rig->display()));
        rig->Play("F J enter");
        EXPECT_EQ(rig->Receiver().NextLine(), "fj");

        ASSERT_EQ(kill(program, SIGCONT), 0);
        ASSERT_TRUE(WaitFor([&] { return waitpid(program, &status, WCONTINUED | WNOHANG) == program; }));
        EXPECT_TRUE(WaitFor([&] { return KeyTakenElsewhere(rig->display()); }));
        rig->Play("[F] enter");
        EXPECT_EQ(rig->Receiver().NextLine(), "a");
    }
}

// Stopped and continued in quick pairs, ending with SIGCONT: the last
// signal decides, the program runs on and its chords type.
TEST(X11KeyboardStopTest, QuickStopAndContinuePairsEndingInContinueLeaveChordsWorking) {
    auto rig = StartRig(Receiver::Xterm);
    ASSERT_TRUE(rig);
    const pid_t program = rig->ProgramPid();
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(kill(program, SIGTSTP), 0);
        ASSERT_EQ(kill(program, SIGCONT), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return KeyTakenElsewhere(rig->display()); }));
    rig->Play("[F] [JK] enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "ag");
}

// Another client holds F grabbed when the program is continued (a tool
// that looks whether a key is free grabs it for a moment): the program
// takes F once it is let go; held on, the program says so.
TEST(X11KeyboardStopTest, TakesAKeyThatAnotherClientHeldWhenContinued) {
    auto rig = StartRig(Receiver::Xterm);
    ASSERT_TRUE(rig);
    Display* display = rig->display();
    const pid_t program = rig->ProgramPid();
    const auto stopAndContinueWithFHeld = [&] {
        int status = 0;
        ASSERT_EQ(kill(program, SIGTSTP), 0);
        ASSERT_TRUE(WaitFor([&] { return waitpid(program, &status, WUNTRACED | WNOHANG) == program; }));
        ASSERT_TRUE(GrabServerKey(display, 41));
        ASSERT_EQ(kill(program, SIGCONT), 0);
        ASSERT_TRUE(WaitFor([&] { return waitpid(program, &status, WCONTINUED | WNOHANG) == program; }));
        // The other chord keys (D S J K L) taken: the program has tried F.
        ASSERT_TRUE(WaitFor([&] {
            return std::ranges::all_of(std::array{40, 39, 44, 45, 46},
                                       [&](int keycode) { return KeyTakenElsewhere(display, keycode); });
        }));
    };
    const std::string notice = "another program took some of the chord keys while this one was stopped; "
                               "those keys may not work";
    const auto noticed = [&] { return std::ranges::count(rig->Messages(), "drev-keyboard: " + notice); };

    {
        SCOPED_TRACE("F let go a moment later");
        stopAndContinueWithFHeld();
        UngrabServerKey(display, 41);
        EXPECT_TRUE(WaitFor([&] { return KeyTakenElsewhere(display); }));
        rig->Play("[F] enter");
        EXPECT_EQ(rig->Receiver().NextLine(), "a");
        EXPECT_EQ(noticed(), 0);
    }
    {
        SCOPED_TRACE("F held on");
        stopAndContinueWithFHeld();
        EXPECT_TRUE(WaitFor([&] { return noticed() == 1; })) << ::testing::PrintToString(rig->Messages());
        UngrabServerKey(display, 41);
        rig->Play("F enter");  // nobody's now: a letter
        EXPECT_EQ(rig->Receiver().NextLine(), "f");
    }
}

// The keymap changes under the running program and brings a Level 5 lock
// (Mod3): the chord keys are taken with it locked too, and with Num Lock
// on besides.
TEST(X11KeyboardLocksTest, ChordKeysWorkWithEveryLockAfterAKeymapChange) {
    auto rig = StartRig(Receiver::Xterm);
    ASSERT_TRUE(rig);
    ASSERT_EQ(drev::test::Run({"setxkbmap", "-display", DisplayString(rig->display()), "-layout", "us", "-option",
                   "lv5:lsgt_switch_lock,lv5:ralt_switch_lock"},
                              {}, false),
              0);
    EXPECT_TRUE(WaitFor([&] { return KeyTakenElsewhere(rig->display(), 41, Mod3Mask); }))
        << "the grabs made again for the new lock";
    rig->Play("+lsgt +ralt -ralt -lsgt");  // both Level 5 choosers together: locked
    XkbStateRec state{};
    XkbGetState(rig->display(), XkbUseCoreKbd, &state);
    ASSERT_TRUE(state.locked_mods & Mod3Mask) << "Level 5 locked";
    rig->Play("[F] enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "a");
    rig->Play("numlock [F] enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "a");
}

// The indicator stays above the application typed into and never takes
// the focus from it, also when clicked.
TEST(X11KeyboardIndicatorTest, StaysOnTopAndLeavesTheFocusWhereItIs) {
    auto rig = StartRig(Receiver::Qt);
    ASSERT_TRUE(rig);
    const Window indicator = rig->FindWindow(Indicator);
    ASSERT_NE(indicator, 0u);
    const Window receiver = rig->ReceiverWindow();

    // The receiver moved over the indicator and activated: still below it.
    XWindowAttributes where{};
    XGetWindowAttributes(rig->display(), indicator, &where);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(rig->display(), indicator, DefaultRootWindow(rig->display()), 0, 0, &x, &y, &child);
    rig->Xdotool({"windowmove", std::to_string(receiver), std::to_string(x - 20), std::to_string(y - 10)});
    rig->Xdotool({"windowactivate", "--sync", std::to_string(receiver)});
    auto above = [&] {
        const std::vector<Window> stack = rig->Stacking();
        const auto at = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
        return at(indicator) > at(receiver) && at(indicator) < static_cast<long>(stack.size());
    };
    EXPECT_TRUE(WaitFor(above));

    // A click on its strip leaves the focus in the receiver.
    rig->Xdotool({"mousemove", "--window", std::to_string(indicator), "40", "8", "click", "1"});
    // Nothing is to happen, so there is no event to wait for: give the
    // window manager time to move the focus if it were going to.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(rig->ActiveWindow(), receiver);
    rig->Play("[F] enter");
    EXPECT_EQ(rig->Receiver().NextLine(), "a");
    EXPECT_TRUE(above());
}

}  // namespace
}  // namespace drev::test
