// The X11 backend end to end: key-strings typed into a private Xvfb and
// read back by a recording client, as keysyms with their modifiers.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "keystring.h"
#include "xsupport/key_recorder.h"
#include "xsupport/xvfb_server.h"
#include "xtest_typer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace drev {
namespace {

using test::KeyRecorder;
using test::XvfbServer;
using Tokens = std::vector<std::string>;

// The key-strings that matter, as the receiving client sees them with
// Caps Lock off: presses with their modifiers, then "~" releases.
struct EdgeCase {
    const char* keyString;
    Tokens expected;
    // Shift held by the key-string over a letter acts as the Shift key
    // does: with Caps Lock on, "+a" gives the small letter.
    bool sameWithCapsLock = true;
};

const Tokens kShiftTap = {"Shift_L", "~Shift_L"};

Tokens Shifted(const std::string& c) { return {"Shift_L", "S-" + c, "~" + c, "~Shift_L"}; }
Tokens Plain(const std::string& c) { return {c, "~" + c}; }
Tokens Join(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<EdgeCase>& EdgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"", {}},
        {"^()", {"Control_L", "~Control_L"}},
        {"%(^())", {"Alt_L", "A-Control_L", "~Control_L", "~Alt_L"}},
        {"{}}", Shifted("}")},
        {"{{}", Shifted("{")},
        {"{~}", Shifted("~")},
        {"{^}", Shifted("^")},
        {"{%}", Shifted("%")},
        {"{+}", Shifted("+")},
        // This keymap also has keys for "(" and ")" that need no Shift.
        {"{(}", Plain("(")},
        {"{)}", Plain(")")},
        {"{[}{]}", Join({Plain("["), Plain("]")})},
        {"^", {"Control_L", "~Control_L"}},
        {"%", {"Alt_L", "~Alt_L"}},
        {"+", kShiftTap},
        {"%(^(a))", {"Alt_L", "A-Control_L", "C-A-a", "~a", "~Control_L", "~Alt_L"}},
        {"+(^({LEFT}))", {"Shift_L", "S-Control_L", "S-C-Left", "~Left", "~Control_L", "~Shift_L"}},
        {"+(^({RIGHT}))", {"Shift_L", "S-Control_L", "S-C-Right", "~Right", "~Control_L", "~Shift_L"}},
        {" the ", Join({Plain("space"), Plain("t"), Plain("h"), Plain("e"), Plain("space")})},
        {" THE ", Join({Plain("space"), Shifted("T"), Shifted("H"), Shifted("E"), Plain("space")})},
        {"+a", {"Shift_L", "S-A", "~A", "~Shift_L"}, false},
        {"^{LEFT}", {"Control_L", "C-Left", "~Left", "~Control_L"}},
        {"+{F10}", {"Shift_L", "S-F10", "~F10", "~Shift_L"}},
        {"{UP}{UP}{RIGHT}", Join({Plain("Up"), Plain("Up"), Plain("Right")})},
        {"{F16}", Plain("F16")},
        {"{F13}{F14}{F15}", Join({Plain("F13"), Plain("F14"), Plain("F15")})},
        {"{BS}{TAB}{ENTER}{ESC}{INSERT}{DEL}{HOME}{END}{PGUP}{PGDN}",
         Join({Plain("BackSpace"), Plain("Tab"), Plain("Return"), Plain("Escape"), Plain("Insert"),
               Plain("Delete"), Plain("Home"), Plain("End"), Plain("Prior"), Plain("Next")})},
        {"{HELP}{SCROLLLOCK}{PRTSC}{CLEAR}{NUMLOCK}{NUMLOCK}",
         Join({Plain("Help"), Plain("Scroll_Lock"), Plain("Print"), Plain("Clear"), Plain("Num_Lock"),
               Plain("Num_Lock")})},
        {"#9", Join({Shifted("#"), Plain("9")})},
        // Characters the US layout lacks go through spare keycodes; a
        // capital keeps its case.
        {"\xFC\xBD\xA4", Join({Plain("ü"), Plain("½"), Plain("¤")})},
        {"\xC5\xE5\xDC", Join({Shifted("Å"), Plain("å"), Shifted("Ü")})},
        {"\x80\x85", Join({Plain("€"), Plain("…")})},
        {"%(\xE4)", {"Alt_L", "A-ä", "~ä", "~Alt_L"}},
    };
    return cases;
}

std::size_t PressCount(const Tokens& tokens) {
    return std::count_if(tokens.begin(), tokens.end(), [](const std::string& t) { return t[0] != '~'; });
}

// What an application makes of the keys, whatever the Shift and Caps Lock
// keys did on the way: the non-modifier presses, with Ctrl and Alt, and
// with Shift only on keys that are no character.
Tokens AsTyped(const Tokens& tokens) {
    Tokens typed;
    for (const std::string& token : tokens) {
        if (token[0] == '~') continue;
        std::string name = token, prefix;
        bool shift = false;
        while (name.size() > 2 && name[1] == '-' && std::string("SCA").find(name[0]) != std::string::npos) {
            if (name[0] == 'S') shift = true;
            else prefix += name.substr(0, 2);
            name.erase(0, 2);
        }
        if (name == "Shift_L" || name == "Control_L" || name == "Alt_L") continue;
        auto codePoints = std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; });
        bool character = codePoints == 1;
        typed.push_back((shift && !character ? "S-" : "") + prefix + name);
    }
    return typed;
}

std::vector<KeySym> KeyboardMapping(Display* display) {
    int min, max, width;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &width);
    std::vector<KeySym> all(syms, syms + (max - min + 1) * width);
    XFree(syms);
    return all;
}

bool AnyKeyDown(Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char c) { return c != 0; });
}

class XTestTyperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        server_ = XvfbServer::Start(error).release();
        ASSERT_NE(server_, nullptr) << error;
        control_ = XOpenDisplay(server_->DisplayName().c_str());
        ASSERT_NE(control_, nullptr);
    }
    static void TearDownTestSuite() {
        if (control_) XCloseDisplay(control_);
        delete server_;
    }

    void SetUp() override {
        ASSERT_NE(server_, nullptr);
        std::string error;
        recorder_ = KeyRecorder::Start(server_->DisplayName(), error);
        ASSERT_NE(recorder_, nullptr) << error;
        mappingBefore_ = KeyboardMapping(control_);
    }
    void TearDown() override { SetCapsLock(false); }

    std::unique_ptr<XTestTyper> OpenTyper(std::chrono::milliseconds hold = std::chrono::milliseconds(50)) {
        std::string error;
        auto typer = XTestTyper::Open(server_->DisplayName().c_str(), error, {hold});
        EXPECT_NE(typer, nullptr) << error;
        return typer;
    }

    // Types one key-string and waits until the recorder has seen all of
    // the presses that `expectedPresses` says, and their releases.
    Tokens Type(XTestTyper& typer, const std::string& keyString, std::size_t expectedPresses) {
        ReadResult read = ReadKeyString(keyString);
        EXPECT_TRUE(read.ok()) << keyString;
        recorder_->Clear();
        typer.Perform(read.actions);
        return KeyRecorder::Tokens(recorder_->WaitForReleases(expectedPresses));
    }

    static void SetCapsLock(bool on) {
        XkbStateRec state;
        XkbGetState(control_, XkbUseCoreKbd, &state);
        if (((state.locked_mods & LockMask) != 0) == on) return;
        KeyCode caps = XKeysymToKeycode(control_, XK_Caps_Lock);
        XTestFakeKeyEvent(control_, caps, True, CurrentTime);
        XTestFakeKeyEvent(control_, caps, False, CurrentTime);
        XSync(control_, False);
    }

    void ExpectKeyboardAsBefore() {
        EXPECT_EQ(KeyboardMapping(control_), mappingBefore_) << "the keymap was not given back";
        EXPECT_FALSE(AnyKeyDown(control_)) << "a key was left down";
    }

    static XvfbServer* server_;
    static Display* control_;  // the test's own connection
    std::unique_ptr<KeyRecorder> recorder_;
    std::vector<KeySym> mappingBefore_;
};

XvfbServer* XTestTyperTest::server_ = nullptr;
Display* XTestTyperTest::control_ = nullptr;

TEST_F(XTestTyperTest, EdgeCasesArriveAsTheirKeysWithTheirModifiersInOrder) {
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        for (const EdgeCase& c : EdgeCases())
            EXPECT_EQ(Type(*typer, c.keyString, PressCount(c.expected)), c.expected) << "key-string " << c.keyString;
        EXPECT_FALSE(AnyKeyDown(control_));
    }
    ExpectKeyboardAsBefore();
}

TEST_F(XTestTyperTest, CapsLockChangesNothingThatArrives) {
    SetCapsLock(true);
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        for (const EdgeCase& c : EdgeCases()) {
            if (!c.sameWithCapsLock) continue;
            Tokens expected = AsTyped(c.expected);
            // With Caps Lock the Shift taps differ; what is typed does not.
            ReadResult read = ReadKeyString(c.keyString);
            recorder_->Clear();
            typer->Perform(read.actions);
            auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
                return KeyRecorder::AllReleased(e) && AsTyped(KeyRecorder::Tokens(e)).size() >= expected.size();
            });
            EXPECT_EQ(AsTyped(KeyRecorder::Tokens(events)), expected) << "key-string " << c.keyString;
        }
    }
    ExpectKeyboardAsBefore();
}

}  // namespace
}  // namespace drev
