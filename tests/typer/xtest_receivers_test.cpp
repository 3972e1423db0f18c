// The X11 backend typing into real applications on a private Xvfb: xterm,
// a Qt line edit and GTK 3 and GTK 4 entries, each reading whole lines as a
// user's program does.
// Toolkits translate a key with the keymap they hold when they read it,
// and reload it when told it changed, so they lose characters that a raw
// recording client still sees. Each test shares one server and one of
// each receiver over all its cases.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"
#include "tests/typer/xsupport/line_receiver.h"
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"
#include "platform/typer/x11/xtest_typer.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {
namespace {

using namespace std::chrono_literals;
using test::LineReceiver;

// The key-string that types `text` (UTF-8).
Cp1252String KeyStringFor(const std::string& text) {
    std::optional<Cp1252String> keyString = Utf8ToCp1252(test::BracedText(text));
    EXPECT_TRUE(keyString) << text;
    return keyString.value_or("");
}

constexpr LineReceiver::Kind kAllKinds[] = {LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt,
                                            LineReceiver::Kind::Gtk3, LineReceiver::Kind::Gtk4};

class ReceiversTest : public ::testing::Test {
protected:
    void TearDown() override { StopDesktop(); }

    // A new server with the receivers of these kinds on it.
    void StartDesktop(std::initializer_list<LineReceiver::Kind> kinds) {
        StopDesktop();
        std::string error;
        server_ = test::XvfbServer::Start(error);
        ASSERT_NE(server_, nullptr) << error;
        control_ = XOpenDisplay(Display().c_str());
        ASSERT_NE(control_, nullptr);
        for (LineReceiver::Kind kind : kinds) {
            receivers_.push_back(LineReceiver::Start(kind, Display(), error));
            ASSERT_NE(receivers_.back(), nullptr) << error;
        }
    }
    void StopDesktop() {
        receivers_.clear();
        if (control_) XCloseDisplay(control_);
        control_ = nullptr;
        server_.reset();
    }

    const std::string& Display() const { return server_->DisplayName(); }

    // A new keymap, loaded as a desktop loads one.
    void LoadLayouts(const std::string& layouts) {
        ASSERT_EQ(test::Run({"setxkbmap", "-layout", layouts}, {"DISPLAY=" + Display()}), 0) << layouts;
    }

    void LockGroupAndCaps(int group, bool capsLock) {
        XkbLockGroup(control_, XkbUseCoreKbd, static_cast<unsigned>(group));
        XkbLockModifiers(control_, XkbUseCoreKbd, LockMask, capsLock ? LockMask : 0);
        XkbStateRec state;
        ASSERT_EQ(XkbGetState(control_, XkbUseCoreKbd, &state), Success);
        ASSERT_EQ(state.locked_group, group);
        ASSERT_EQ((state.locked_mods & LockMask) != 0, capsLock);
    }

    // Types `text` and Enter into `receiver`; the line it received.
    std::optional<std::string> TypeLine(XTestTyper& typer, LineReceiver& receiver, const std::string& text) {
        if (!receiver.Focus(control_)) return "(no focus)";
        typer.Perform(ReadKeyString(KeyStringFor(text) + "{ENTER}").actions);
        return receiver.NextLine();
    }

    std::unique_ptr<test::XvfbServer> server_;
    ::Display* control_ = nullptr;  // the test's own connection
    std::vector<std::unique_ptr<LineReceiver>> receivers_;
};

// The first typing on a new server, and typing right after a key on the
// PC keyboard (such as the last key of a "setxkbmap" command), switch the
// core keyboard between devices, and every client is told of a new
// keyboard. A typer that took that for a layout change gave its bindings
// back at once, before the receivers had read them.
TEST_F(ReceiversTest, FirstTypingAfterAKeymapLoadAndAfterPCKeysArrivesWhole) {
    const std::string text = "a\u00BD\u00FC\u00A5b";
    const char* runs[] = {"first typing on a new server", "after a PC key", "after a PC key", "after a PC key",
                          "after setxkbmap typed on the PC keyboard"};
    for (LineReceiver::Kind kind : kAllKinds) {
        ASSERT_NO_FATAL_FAILURE(StartDesktop({kind}));
        LineReceiver& receiver = *receivers_.front();
        std::string error;
        auto pcKeyboard = test::PhysicalKeyboard::Open(Display(), error);
        ASSERT_NE(pcKeyboard, nullptr) << error;
        ASSERT_TRUE(receiver.Focus(control_)) << receiver.Name();
        for (const std::string run : runs) {
            if (run != runs[0]) pcKeyboard->TapKeysym(XK_Shift_L);
            if (run == runs[4]) LoadLayouts("us");
            EXPECT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", text, "{ENTER}"}, {"DISPLAY=" + Display()}),
                      0);
            EXPECT_EQ(receiver.NextLine(), text) << receiver.Name() << ", " << run;
        }
    }
}

// On a layout without Latin letters (ru), a text that needs spare
// keycodes, then the layout loaded again (setxkbmap ru), then random ASCII
// text, ten times over: a GTK 3 entry, which reloads its keymap in its own
// time, receives every line whole.
TEST_F(ReceiversTest, TextAfterTheLayoutIsLoadedAgainArrivesWholeInGtk3) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({LineReceiver::Kind::Gtk3}));
    LineReceiver& receiver = *receivers_.front();
    LoadLayouts("ru");
    const std::string first =
        "The quick brown fox jumps over the lazy dog 1234567890 THE END, and more text to make it long!!";
    const std::string second = "q8J0)x;Lm2 vR7t.Ka,Wz5!pN9c?Hy3 uB6e:Gi1*fD4=oS%jX&wT-rQ/hV@lM$sA#nC_bF'kY<gZ>dE|a~";
    const auto type = [&](const std::string& text) {
        return test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", test::BracedText(text), "{ENTER}"},
                         {"DISPLAY=" + Display()});
    };
    for (int run = 1; run <= 10; ++run) {
        ASSERT_TRUE(receiver.Focus(control_));
        EXPECT_EQ(type(first), 0);
        EXPECT_EQ(receiver.NextLine(), first) << "run " << run;
        LoadLayouts("ru");
        EXPECT_EQ(type(second), 0);
        EXPECT_EQ(receiver.NextLine(), second) << "run " << run << ", after setxkbmap ru";
    }
}

// Text the keymap has in some group or level, and text it lacks.
const std::string kLatin = "The quick brown fox jumps over the lazy dog, 1234567890 - THE END! Right?";
const std::string kGermanOwn = " Zwei Boxk\u00E4mpfer jagen Eva quer \u00FCber den Sylter Deich; \u00C4\u00D6\u00DC\u00DF @\u20AC{[]}\\|~\u00B5\u00B2\u00B3";
const std::string kFrenchOwn = " \u00E0\u00E7\u00E9\u00E8\u00F9 \u20AC@#{[|`\\^]}~\u00B2";
const std::string kMixed = "\u00B5\u00DF\u00BD\u00BE\u00A5\u00A9\u00AE\u00B1\u00BF\u00A1 \u00E2\u00EA\u00EE\u00F4\u00FB <x> `^~' \"q\" $&*_+=";

struct LayoutRow {
    const char* layouts;
    int group;  // locked while typing
};

// Every row arrives exactly, Caps Lock off and on, in both applications;
// what the keymap has in any group or level is typed there, with no
// keymap change: a group switch for the key and back, or AltGr.
TEST_F(ReceiversTest, EveryLayoutAndGroupArrivesExactlyAndBorrowsOnlyForWhatItLacks) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt,
                                          LineReceiver::Kind::Gtk3, LineReceiver::Kind::Gtk4}));
    const LayoutRow rows[] = {{"us", 0},       {"de", 0},       {"fr", 0},       {"us,ru", 0},    {"us,ru", 1},
                              {"us,ru,de", 0}, {"us,ru,de", 1}, {"us,ru,de", 2}, {"us,de,fr", 2},
                              {"us,ru,de,fr", 3}};
    for (const LayoutRow& row : rows) {
        const std::string layouts = row.layouts;
        LoadLayouts(layouts);
        std::string own = kLatin;
        if (layouts.find("de") != std::string::npos) own += kGermanOwn;
        if (layouts.find("fr") != std::string::npos) own += kFrenchOwn;
        std::string error;
        auto typer = XTestTyper::Open(Display().c_str(), error, {300ms});
        ASSERT_NE(typer, nullptr) << error;
        for (bool capsLock : {false, true}) {
            LockGroupAndCaps(row.group, capsLock);
            const std::string where = layouts + " group " + std::to_string(row.group + 1) +
                                      (capsLock ? " Caps Lock" : "");
            for (const auto& receiver : receivers_) {
                const std::size_t bindings = typer->SpareBindings();
                EXPECT_EQ(TypeLine(*typer, *receiver, own), own) << where << ", " << receiver->Name();
                EXPECT_EQ(typer->SpareBindings(), bindings) << where << ": borrowed for a character the keymap has";
                EXPECT_EQ(TypeLine(*typer, *receiver, kMixed), kMixed) << where << ", " << receiver->Name();
            }
        }
        typer.reset();
        LockGroupAndCaps(0, false);
    }
}

// More characters the keymap lacks in one key-string than it has spare
// keycodes: a keycode gets its next character only once the receiver can
// have read the one before.
TEST_F(ReceiversTest, MoreLackingCharactersThanSpareKeycodesInOneKeyString) {
    const std::string latin1 =
        "\u00A1\u00A2\u00A3\u00A4\u00A5\u00A6\u00A7\u00A8\u00A9\u00AA\u00AB\u00AC\u00AE\u00AF\u00B0"
        "\u00B1\u00B2\u00B3\u00B4\u00B5\u00B6\u00B7\u00B8\u00B9\u00BA\u00BB\u00BC\u00BD\u00BE\u00BF";
    const std::string windows1252 =
        "\u20AC\u2013\u2014\u201C\u201D\u2018\u2019\u2026\u2020\u2021\u2022\u2122\u0161\u0160\u017E\u017D"
        "\u0153\u0152\u0178\u0192\u2030\u2039\u203A";
    ASSERT_NO_FATAL_FAILURE(StartDesktop({LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt,
                                          LineReceiver::Kind::Gtk3, LineReceiver::Kind::Gtk4}));
    std::string error;
    auto typer = XTestTyper::Open(Display().c_str(), error);
    ASSERT_NE(typer, nullptr) << error;
    for (const auto& receiver : receivers_) {
        EXPECT_EQ(TypeLine(*typer, *receiver, latin1), latin1) << receiver->Name();
        EXPECT_EQ(TypeLine(*typer, *receiver, windows1252), windows1252) << receiver->Name();
    }
}

// U+FE50 to U+FE8F (small forms, Arabic presentation forms) and U+FF20
// are typed as their Unicode keysyms (0x100FE50...), whose low 16 bits are
// the numbers of the dead keys and of Multi_key. xterm, Qt and GTK 4 read
// them as the characters; so must they stay (a legacy keysym chosen for
// them, or one read wrongly, would turn "x\uFE50a" into "xà"). GTK 3's own
// input method keeps only the low 16 bits of a keysym while it looks for
// compose sequences and reads them as dead keys whatever keysym carries
// them (README, "Characters the keyboard layout lacks").
TEST_F(ReceiversTest, TheCharactersThatShareTheirNumbersWithDeadKeysArriveAsThemselves) {
    std::string block = "x\uFE50a y\uFE57o z\uFF20b ";
    for (char32_t c = 0xFE50; c <= 0xFE8F; ++c) {
        if (c == 0xFE53 || c == 0xFE67 || (c >= 0xFE6C && c <= 0xFE6F) || c == 0xFE75) continue;  // unassigned
        AppendUtf8(block, c);
        block += 'e';
    }
    ASSERT_NO_FATAL_FAILURE(
        StartDesktop({LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt, LineReceiver::Kind::Gtk4}));
    for (const auto& receiver : receivers_) {
        ASSERT_TRUE(receiver->Focus(control_)) << receiver->Name();
        EXPECT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", test::BracedText(block), "{ENTER}"},
                            {"DISPLAY=" + Display()}),
                  0);
        EXPECT_EQ(receiver->NextLine(), block) << receiver->Name();
    }
}

std::vector<KeySym> KeyboardMapping(::Display* display) {
    int min = 0, max = 0, width = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &width);
    std::vector<KeySym> all(syms, syms + (max - min + 1) * width);
    XFree(syms);
    return all;
}

bool AnyKeyDown(::Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char c) { return c != 0; });
}

bool LentRecordEmpty(::Display* display) {
    const Atom property = XInternAtom(display, "_DREV_KEYBOARD_LENT_KEYCODES", True);
    if (property == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    if (data) XFree(data);
    return items == 0;
}

// More different characters than the spare keycodes' places: the rest go
// on the groups of media keys after the layouts' own, typed with a group
// switch for the key, on one layout and on several with any of them
// locked. Every application reads them right, the group locked before is
// the one in effect after, and the keymap is given back.
TEST_F(ReceiversTest, CharactersOnTheGroupsMediaKeysLendArriveInEveryApplication) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt,
                                          LineReceiver::Kind::Gtk3, LineReceiver::Kind::Gtk4}));
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 450; ++c) AppendUtf8(text, c);
    for (const LayoutRow& row : {LayoutRow{"us", 0}, LayoutRow{"us,ru", 0}, LayoutRow{"us,ru", 1}}) {
        const std::string where = std::string(row.layouts) + " group " + std::to_string(row.group + 1);
        LoadLayouts(row.layouts);
        ASSERT_NO_FATAL_FAILURE(LockGroupAndCaps(row.group, false));
        const std::vector<KeySym> mappingBefore = KeyboardMapping(control_);
        for (const auto& receiver : receivers_) {
            ASSERT_TRUE(receiver->Focus(control_)) << receiver->Name();
            EXPECT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", text, "{ENTER}"}, {"DISPLAY=" + Display()}),
                      0);
            EXPECT_EQ(receiver->NextLine(), text) << where << ", " << receiver->Name();
            XkbStateRec state;
            ASSERT_EQ(XkbGetState(control_, XkbUseCoreKbd, &state), Success);
            EXPECT_EQ(state.locked_group, row.group) << where << ", " << receiver->Name();
        }
        EXPECT_TRUE(
            test::WaitFor([&] { return KeyboardMapping(control_) == mappingBefore && LentRecordEmpty(control_); }))
            << where << ": the keymap was not given back";
    }
}

// drev-type runs one after the other, each with more lacking characters
// than the server has spare keycodes and each starting while the one
// before has left its last bindings to its restorer: every line arrives
// whole, and once the restorers are done the keymap is as before and no
// key is down.
TEST_F(ReceiversTest, RunsBackToBackLackingManyCharactersArriveAndGiveTheKeymapBack) {
    const std::string text =
        "\u00A1\u00A2\u00A3\u00A4\u00A5\u00A6\u00A7\u00A9\u00AA\u00AB\u00AC\u00AE\u00B0\u00B1\u00B2"
        "\u00B3\u00B5\u00B6\u00B9\u00BA\u00BC\u00BD\u00BE\u00BF \u00E9\u00C9\u00F1\u00D1\u0161\u0160"
        "\u20AC\u2013\u2014\u201C\u201D\u2026\u2122\u0416\u0436\u03A9\u2192\u2211";
    ASSERT_NO_FATAL_FAILURE(StartDesktop({LineReceiver::Kind::Xterm, LineReceiver::Kind::Qt,
                                          LineReceiver::Kind::Gtk3, LineReceiver::Kind::Gtk4}));
    const std::vector<KeySym> mappingBefore = KeyboardMapping(control_);
    for (const auto& receiver : receivers_) {
        ASSERT_TRUE(receiver->Focus(control_)) << receiver->Name();
        for (int run = 1; run <= 3; ++run) {
            EXPECT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", test::BracedText(text), "{ENTER}"},
                                {"DISPLAY=" + Display()}),
                      0);
            EXPECT_EQ(receiver->NextLine(), text) << receiver->Name() << ", run " << run;
        }
    }
    EXPECT_TRUE(test::WaitFor([&] { return KeyboardMapping(control_) == mappingBefore && LentRecordEmpty(control_); }))
        << "the keymap was not given back";
    EXPECT_FALSE(AnyKeyDown(control_)) << "a key was left down";
}

}  // namespace
}  // namespace drev
