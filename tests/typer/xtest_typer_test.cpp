// The X11 backend end to end: key-strings typed into a private Xvfb and
// read back by a recording client, as keysyms with their modifiers.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"
#include "platform/typer/layout/named_keysyms.h"
#include "tests/typer/xsupport/key_recorder.h"
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"
#include "platform/typer/x11/xtest_lent_record.h"
#include "platform/typer/x11/xtest_spare_keys.h"
#include "platform/typer/x11/xtest_typer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <thread>

namespace drev {
namespace {

using test::FindWindowNamed;
using test::KeyRecorder;
using test::ReadFile;
using test::Spawn;
using test::WaitFor;
using test::XvfbServer;
using namespace std::chrono_literals;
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
    std::size_t presses = 0;
    for (const std::string& token : tokens)
        if (token[0] != '~') ++presses;
    return presses;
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

// The keycode whose first column carries `keysym`, read from the server
// now (Xlib's own copy of the keymap is only as fresh as the events this
// connection has read); 0 if there is none.
KeyCode KeycodeCarrying(Display* display, KeySym keysym) {
    int min, max, width;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &width);
    KeyCode found = 0;
    for (int k = 0; k <= max - min && found == 0; ++k)
        if (syms[k * width] == keysym) found = static_cast<KeyCode>(min + k);
    XFree(syms);
    return found;
}

// The keycodes that carry no keysym at all, read from the server now.
std::vector<int> EmptyKeycodes(Display* display) {
    int min, max, width;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &width);
    std::vector<int> empty;
    for (int k = 0; k <= max - min; ++k)
        if (std::all_of(&syms[k * width], &syms[(k + 1) * width], [](KeySym s) { return s == NoSymbol; }))
            empty.push_back(min + k);
    XFree(syms);
    return empty;
}

bool AnyKeyDown(Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char c) { return c != 0; });
}

std::string LentRecord(Display* display);

// More characters the layout lacks than the first places of every spare
// keycode and of every key in use that lends its groups: a typer that
// types them claims every keycode it could lend.
std::string EveryKeycodesWorth() {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 500; ++c) AppendUtf8(text, c);
    return text;
}

// Each test has a server of its own: some change its keymap for good
// (setxkbmap, xmodmap), and the next test would start from that.
class XTestTyperTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = XvfbServer::Start(error);
        ASSERT_NE(server_, nullptr) << error;
        control_ = XOpenDisplay(server_->DisplayName().c_str());
        ASSERT_NE(control_, nullptr);
        recorder_ = KeyRecorder::Start(server_->DisplayName(), error);
        ASSERT_NE(recorder_, nullptr) << error;
        mappingBefore_ = KeyboardMapping(control_);
    }
    void TearDown() override {
        recorder_.reset();
        if (control_) XCloseDisplay(control_);
    }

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

    // Taps Caps Lock from the test's own connection and waits until the
    // recorder has seen it, so that it is not taken for typed keys.
    void SetCapsLock(bool on) {
        XkbStateRec state;
        XkbGetState(control_, XkbUseCoreKbd, &state);
        if (((state.locked_mods & LockMask) != 0) == on) return;
        KeyCode caps = XKeysymToKeycode(control_, XK_Caps_Lock);
        XTestFakeKeyEvent(control_, caps, True, CurrentTime);
        XTestFakeKeyEvent(control_, caps, False, CurrentTime);
        XSync(control_, False);
        recorder_->WaitForReleases(1);
        recorder_->Clear();
        XkbGetState(control_, XkbUseCoreKbd, &state);
        EXPECT_EQ((state.locked_mods & LockMask) != 0, on) << "Caps Lock did not change";
    }

    // Types "½" `times` times, each after a key on the PC keyboard, which
    // switches the core keyboard between devices: the typer reads the
    // keymap only at its start and binds ½ only once.
    void TypeHalvesAfterPCKeys(XTestTyper& typer, int times) {
        std::string error;
        auto pcKeyboard = test::PhysicalKeyboard::Open(server_->DisplayName(), error);
        ASSERT_NE(pcKeyboard, nullptr) << error;
        for (int i = 0; i < times; ++i) {
            recorder_->Clear();
            pcKeyboard->TapKeysym(XK_Shift_L);
            recorder_->WaitForReleases(1);
            EXPECT_EQ(Type(typer, "\xBD", 1), Plain("½"));
        }
        EXPECT_EQ(typer.KeymapReads(), 1u);
        EXPECT_EQ(typer.SpareBindings(), 1u) << "the binding was made again";
    }

    // Every keycode that carries nothing gets a key (F35), as on a server
    // whose keymap uses every keycode; the keymap to come back to is this.
    void FillEmptyKeycodes() {
        int min = 0, max = 0, width = 0;
        XDisplayKeycodes(control_, &min, &max);
        KeySym* syms = XGetKeyboardMapping(control_, static_cast<KeyCode>(min), max - min + 1, &width);
        std::vector<KeySym> filled(syms, syms + (max - min + 1) * width);
        XFree(syms);
        // Key by key: writing the whole mapping through the core protocol
        // would give every key the groups its columns suggest.
        for (int k = 0; k <= max - min; ++k) {
            if (!std::all_of(filled.begin() + k * width, filled.begin() + (k + 1) * width, [](KeySym s) { return s == NoSymbol; }))
                continue;
            KeySym f35 = XK_F35;
            XChangeKeyboardMapping(control_, min + k, 1, &f35, 1);
        }
        XSync(control_, False);
        mappingBefore_ = KeyboardMapping(control_);
    }

    // Every keycode's XKB groups, as the server holds them now: the core
    // mapping alone does not tell a key of one group from one whose
    // further groups repeat it.
    std::vector<std::vector<std::vector<unsigned long>>> KeyGroups() const {
        int min = 0, max = 0;
        XDisplayKeycodes(control_, &min, &max);
        std::vector<int> keycodes;
        for (int keycode = min; keycode <= max; ++keycode) keycodes.push_back(keycode);
        std::vector<std::vector<std::vector<unsigned long>>> groups;
        for (const SpareKeyRow& row : ReadSpareKeys(control_, keycodes)) groups.push_back(row.groups);
        return groups;
    }

    // Selects the layouts and locks one of them, as the user would; the
    // keymap to come back to is this.
    void LoadLayoutsAndLockGroup(const std::string& layouts, int group) {
        ASSERT_EQ(test::Run({"setxkbmap", "-layout", layouts}, {"DISPLAY=" + server_->DisplayName()}), 0);
        XkbLockGroup(control_, XkbUseCoreKbd, static_cast<unsigned>(group));
        ASSERT_EQ(LockedGroup(), group);
        mappingBefore_ = KeyboardMapping(control_);
    }
    int LockedGroup() const {
        XkbStateRec state;
        XkbGetState(control_, XkbUseCoreKbd, &state);
        return state.locked_group;
    }

    // A drev-type that ended may have left its last bindings to its
    // restorer, which gives them back once they have been in place for the
    // hold time.
    void ExpectKeyboardAsBefore() {
        WaitFor([&] { return KeyboardMapping(control_) == mappingBefore_; });
        EXPECT_EQ(KeyboardMapping(control_), mappingBefore_) << "the keymap was not given back";
        EXPECT_FALSE(AnyKeyDown(control_)) << "a key was left down";
    }

    std::unique_ptr<XvfbServer> server_;
    Display* control_ = nullptr;  // the test's own connection
    std::unique_ptr<KeyRecorder> recorder_;
    std::vector<KeySym> mappingBefore_;
};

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

// Every Windows-1252 character from 0xA1 up that this keymap lacks, each
// in a key-string of its own: far more than there are spare keycodes, so
// bindings are taken back and reused on the way.
TEST_F(XTestTyperTest, MoreMissingCharactersThanSpareKeycodesAllArriveAsGiven) {
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        std::string wrong;
        for (int byte = 0xA1; byte <= 0xFF; ++byte) {
            std::string keyString(1, static_cast<char>(byte));
            recorder_->Clear();
            typer->Perform(ReadKeyString(keyString).actions);
            auto events = recorder_->WaitUntil([](const KeyRecorder::Events& e) {
                return KeyRecorder::AllReleased(e) &&
                       std::any_of(e.begin(), e.end(), [](auto& k) { return !k.press && !k.text.empty(); });
            });
            std::string typed;
            for (const auto& key : events)
                if (key.press) typed += key.text;
            if (typed != Cp1252ToUtf8(keyString)) wrong += Cp1252ToUtf8(keyString) + " came as '" + typed + "'; ";
        }
        EXPECT_EQ(wrong, "");
    }
    ExpectKeyboardAsBefore();
}

// What a client inserts for the key presses of `events`.
std::string InsertedText(const KeyRecorder::Events& events) {
    std::string typed;
    for (const auto& key : events)
        if (key.press) typed += key.text;
    return typed;
}

// Characters outside Windows-1252, beyond the BMP too, arrive through
// Unicode keysyms on spare keycodes; the layout's own keys stay in use.
TEST_F(XTestTyperTest, AnyUnicodeCharacterArrivesAsGiven) {
    const std::string texts[] = {"Жщ Ωλ→∑≠", "中文かな한글", "😀𝄞🇩🇪", "ŝĉĝ ǅ ẞß İı", "a€ü"};
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        for (const std::string& text : texts) {
            const ReadResult read = ReadUnicodeKeyString(text);
            ASSERT_TRUE(read.ok()) << text;
            recorder_->Clear();
            typer->Perform(read.actions);
            const std::size_t characters = read.actions.size();
            auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
                return KeyRecorder::AllReleased(e) &&
                       static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [](auto& k) {
                           return k.press && !k.text.empty();
                       })) >= characters;
            });
            EXPECT_EQ(InsertedText(events), text);
        }
    }
    ExpectKeyboardAsBefore();
}

TEST_F(XTestTyperTest, BindingsStayWhileTypingGoesOnAndGoBackAfterAPause) {
    // Long enough that a loaded machine reads the key back within it.
    constexpr auto hold = 1s;
    auto typer = OpenTyper(hold);
    ASSERT_NE(typer, nullptr);
    auto hasKeysym = [&](KeySym wanted) {
        auto mapping = KeyboardMapping(control_);
        return std::find(mapping.begin(), mapping.end(), wanted) != mapping.end();
    };
    EXPECT_EQ(Type(*typer, "\xBD", 1), Plain("½"));
    typer->RestoreIdleBindings();
    EXPECT_TRUE(hasKeysym(XK_onehalf)) << "given back before typing had paused";

    std::this_thread::sleep_for(hold + 50ms);
    typer->RestoreIdleBindings();
    XSync(control_, False);
    EXPECT_FALSE(hasKeysym(XK_onehalf));
    EXPECT_EQ(KeyboardMapping(control_), mappingBefore_);
    EXPECT_EQ(Type(*typer, "\xBD", 1), Plain("½")) << "bound again when needed again";
}

// A layout change made by someone else while the typer is open: typing
// follows the new layout, and closing keeps it.
TEST_F(XTestTyperTest, FollowsAKeymapChangedByAnotherClient) {
    KeyCode aKey = XKeysymToKeycode(control_, XK_a);
    int width = 0;
    KeySym* old = XGetKeyboardMapping(control_, aKey, 1, &width);
    std::vector<KeySym> oldRow(old, old + width);
    XFree(old);
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        std::vector<KeySym> umlaut(oldRow.size(), NoSymbol);
        umlaut[0] = XK_udiaeresis;
        umlaut[1] = XK_Udiaeresis;
        XChangeKeyboardMapping(control_, aKey, width, umlaut.data(), 1);
        XSync(control_, False);
        ASSERT_TRUE(WaitFor([&] {
            typer->WhileIdle();
            return typer->KeymapReads() == 2;
        })) << "the typer never read the changed keymap";

        recorder_->Clear();
        typer->Perform(ReadKeyString("\xFC" "a").actions);
        auto events = recorder_->WaitForReleases(2);
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(KeyRecorder::Tokens(events), Join({Plain("ü"), Plain("a")}));
    }
    int min, max;
    XDisplayKeycodes(control_, &min, &max);
    auto changed = KeyboardMapping(control_);
    EXPECT_EQ(EntryAt(changed, (aKey - min) * width), static_cast<KeySym>(XK_udiaeresis)) << "the other client's change was undone";
    XChangeKeyboardMapping(control_, aKey, width, oldRow.data(), 1);
    XSync(control_, False);
    ExpectKeyboardAsBefore();
}

// Every named key of the notation arrives as the keysym that every
// backend types for it, whether the keymap has a key for it or not.
TEST_F(XTestTyperTest, EveryNamedKeyTypesItsKeysym) {
    auto typer = OpenTyper();
    ASSERT_NE(typer, nullptr);
    for (std::size_t i = 0; i < NamedKeysyms.size(); ++i) {
        const NamedKey key = static_cast<NamedKey>(i);
        const std::string keyString = "{" + std::string(NamedKeyName(key)) + "}";
        ReadResult read = ReadKeyString(keyString);
        ASSERT_TRUE(read.ok()) << keyString;
        recorder_->Clear();
        typer->Perform(read.actions);
        auto events = recorder_->WaitForReleases(1);
        ASSERT_FALSE(events.empty()) << keyString;
        EXPECT_EQ(events.front().keysym, NamedKeysym(key)) << keyString;
    }
}

// A key on the PC keyboard switches the core keyboard to that device and
// back, and the server tells every client of a new keyboard each time;
// the keymap is the same, so the typer neither reads it again nor changes
// its bindings.
TEST_F(XTestTyperTest, SwitchesBetweenKeyboardsDoNotCountAsKeymapChanges) {
    auto typer = OpenTyper(1s);
    ASSERT_NE(typer, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeHalvesAfterPCKeys(*typer, 5));

    // A real change is read.
    KeyCode aKey = XKeysymToKeycode(control_, XK_a);
    int width = 0;
    KeySym* old = XGetKeyboardMapping(control_, aKey, 1, &width);
    std::vector<KeySym> oldRow(old, old + width), umlaut(old, old + width);
    XFree(old);
    umlaut[0] = umlaut[2] = XK_udiaeresis;
    XChangeKeyboardMapping(control_, aKey, width, umlaut.data(), 1);
    XSync(control_, False);
    EXPECT_TRUE(WaitFor([&] {
        typer->Perform({});
        return typer->KeymapReads() == 2;
    }));
    XChangeKeyboardMapping(control_, aKey, width, oldRow.data(), 1);
    XSync(control_, False);
}

// After a keymap was written back through the core protocol (xmodmap), the
// server shows a binding's keysyms over more columns than were written.
// It is still the typer's binding: kept over keyboard switches and given
// back at the end.
TEST_F(XTestTyperTest, ABindingTheServerShowsWidenedIsStillOurs) {
    ASSERT_EQ(test::Run({"sh", "-c", "xmodmap -pke | xmodmap -"}, {"DISPLAY=" + server_->DisplayName()}), 0);
    const std::vector<KeySym> written = KeyboardMapping(control_);
    {
        auto typer = OpenTyper(1s);
        ASSERT_NE(typer, nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeHalvesAfterPCKeys(*typer, 3));
    }
    EXPECT_EQ(KeyboardMapping(control_), written) << "the binding was not given back";
}

// Another program loads a new keymap while bindings are lent: giving them
// back, idle or at the end, writes nothing over the new keymap.
TEST_F(XTestTyperTest, GivingBindingsBackKeepsAKeymapLoadedMeanwhile) {
    for (const bool atExit : {false, true}) {
        auto typer = OpenTyper(200ms);
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(Type(*typer, "\xBD\xBE\xA5\xA7", 4), Join({Plain("½"), Plain("¾"), Plain("¥"), Plain("§")}));
        ASSERT_EQ(test::Run({"setxkbmap", "-model", "jp106", "-layout", "jp"}, {"DISPLAY=" + server_->DisplayName()}),
                  0);
        const std::vector<KeySym> japanese = KeyboardMapping(control_);
        std::this_thread::sleep_for(250ms);
        if (atExit) typer.reset();
        else typer->RestoreIdleBindings();
        XSync(control_, False);
        EXPECT_EQ(KeyboardMapping(control_), japanese) << (atExit ? "at exit" : "while idle");
        typer.reset();
        ASSERT_EQ(test::Run({"setxkbmap", "-model", "pc105", "-layout", "us"}, {"DISPLAY=" + server_->DisplayName()}),
                  0);
    }
    ExpectKeyboardAsBefore();
}

// The record's lines read back as written, a key in use's claim with the
// groups it keeps among them; lines that are no entry are skipped.
TEST(LentRecordTest, EveryKindOfEntryReadsBackAsWritten) {
    const std::vector<LentEntry> entries = {
        {0x200001, 0xabc, 42}, {0x200001, 0xabc, 42, 0x5d}, {0x200001, 0xabc, 42, 0x79, NoSymbol, NoSymbol, 1},
        {0x200001, 0xabc, 42, 0x79, 0x1004e00, 0x1004e00},
    };
    EXPECT_EQ(ParseEntries(FormatEntries(entries)), entries);
    EXPECT_EQ(FormatEntries({entries[2]}), "200001 abc 42 79 1\n");
    EXPECT_EQ(ParseEntries("200001 abc 42 79 0\n200001 abc 42 79 4\n200001 abc 42 0 1\nnonsense\n"),
              std::vector<LentEntry>{});
}

TEST(XTestTyperOpenTest, NoDisplayGivesOneClearMessage) {
    std::string error;
    auto typer = XTestTyper::Open(":4093", error);
    EXPECT_EQ(typer, nullptr);
    EXPECT_NE(error.find("X11"), std::string::npos) << error;
    EXPECT_NE(error.find("--backend uinput"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A server without XTEST: the typer says so in one line and cleans up
// after itself; drev-type ends with that line and status 1.
TEST(XTestTyperOpenTest, AServerWithoutXTestGivesOneLine) {
    std::string error;
    auto server = XvfbServer::Start(error, {.withoutExtension = "XTEST"});
    ASSERT_NE(server, nullptr) << error;
    EXPECT_EQ(XTestTyper::Open(server->DisplayName().c_str(), error), nullptr);
    EXPECT_NE(error.find("lacks the XTEST extension"), std::string::npos) << error;
#ifdef DREV_TYPE_PATH
    test::TemporaryFolder folder;
    const std::filesystem::path said = folder.Path() / "stderr";
    const int status = test::Run({"sh", "-c", "'" + std::string(DREV_TYPE_PATH) + "' --backend xtest a 2>'" +
                                                  said.string() + "'"},
                                 {"DISPLAY=" + server->DisplayName()});
    EXPECT_EQ(status, 1);
    const std::string message = ReadFile(said);
    EXPECT_EQ(message.rfind("drev-type: X display", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
#endif
}

// Starts xtest_hold_helper, which types `keyString` and idles with its
// binding lent; returns once it has typed, -1 if it did not.
pid_t StartHoldHelper(const std::string& display, std::string keyString, bool holdModifiers = false) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    std::string shown = display, hold = "--hold-modifiers";
    char* argv[] = {const_cast<char*>(XTEST_HOLD_HELPER), shown.data(), keyString.data(),
                    holdModifiers ? hold.data() : nullptr, nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, XTEST_HOLD_HELPER, &files, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    char said[16] = {};
    const bool typed = started && read(out[0], said, sizeof said - 1) > 0 && std::string(said) == "typed\n";
    close(out[0]);
    return typed ? pid : -1;
}

// The text of the record that typers keep on the root window.
std::string LentRecord(Display* display) {
    Atom property = XInternAtom(display, "_DREV_KEYBOARD_LENT_KEYCODES", False), type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    std::string text = data ? std::string(reinterpret_cast<char*>(data), items) : "";
    if (data) XFree(data);
    return text;
}

// A typist killed while it has a binding lent gives the keymap back and
// still dies by the signal.
TEST_F(XTestTyperTest, ATerminationSignalGivesTheKeymapBack) {
    test::ChildProcess helper(StartHoldHelper(server_->DisplayName(), "+(^({LEFT}))\u00E5"));
    ASSERT_GT(helper.Pid(), 0);
    auto events = recorder_->WaitForReleases(4);
    EXPECT_EQ(AsTyped(KeyRecorder::Tokens(events)), (Tokens{"S-C-Left", "å"}));
    EXPECT_NE(KeyboardMapping(control_), mappingBefore_) << "the helper should still hold its binding";

    const int status = helper.Signal(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    ExpectKeyboardAsBefore();
    EXPECT_EQ(LentRecord(control_), "");
}

// SIGKILL leaves keys down on the XTEST keyboard and a binding in the
// keymap; the next typer that starts lets go of the keys and gives the
// binding back, before it types anything.
TEST_F(XTestTyperTest, TheNextRunCleansUpAfterARunKilledWithSigkill) {
    test::ChildProcess helper(StartHoldHelper(server_->DisplayName(), "\u00E5", true));
    ASSERT_GT(helper.Pid(), 0);
    ASSERT_TRUE(AnyKeyDown(control_)) << "the helper did not hold its modifiers";
    helper.Signal(SIGKILL);
    ASSERT_TRUE(AnyKeyDown(control_)) << "SIGKILL should have left the modifiers down";
    ASSERT_NE(KeyboardMapping(control_), mappingBefore_) << "SIGKILL should have left the binding";

    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(typer->RecoveredKeycodes(), 1);
        ExpectKeyboardAsBefore();
        // The application sees the modifiers go up, before anything is typed.
        auto releases = recorder_->WaitUntil([](const KeyRecorder::Events& events) {
            return std::count_if(events.begin(), events.end(), [](auto& e) { return !e.press; }) >= 4;
        });
        EXPECT_TRUE(KeyRecorder::AllReleased(releases));
        EXPECT_EQ(Type(*typer, "x", 1), Plain("x")) << "typed with the dead run's modifiers";
    }
    EXPECT_EQ(LentRecord(control_), "");
}

// A typer that still runs keeps its binding; a keycode that someone has
// changed since a killed run bound it keeps the change.
TEST_F(XTestTyperTest, CleaningUpLeavesLiveRunsAndOthersChangesAlone) {
    test::ChildProcess alive(StartHoldHelper(server_->DisplayName(), "\u00E5"));
    ASSERT_GT(alive.Pid(), 0);
    test::ChildProcess killed(StartHoldHelper(server_->DisplayName(), "\u00BD"));
    ASSERT_GT(killed.Pid(), 0);
    const std::vector<KeySym> bothBound = KeyboardMapping(control_);
    ASSERT_NE(KeycodeCarrying(control_, XK_aring), 0) << "the second run took the first one's binding";
    killed.Signal(SIGKILL);
    // Someone else puts another symbol on the killed run's keycode.
    KeyCode half = KeycodeCarrying(control_, XK_onehalf);
    ASSERT_NE(half, 0);
    int width = 0;
    KeySym* row = XGetKeyboardMapping(control_, half, 1, &width);
    std::vector<KeySym> other(row, row + width);
    XFree(row);
    other[0] = other[2] = XK_threequarters;
    XChangeKeyboardMapping(control_, half, width, other.data(), 1);
    XSync(control_, False);
    const std::vector<KeySym> changed = KeyboardMapping(control_);
    ASSERT_NE(changed, bothBound);
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(typer->RecoveredKeycodes(), 0);
        EXPECT_EQ(KeyboardMapping(control_), changed);
    }
    alive.Signal(SIGTERM);
    std::vector<KeySym> empty(other.size(), NoSymbol);
    XChangeKeyboardMapping(control_, half, width, empty.data(), 1);
    XSync(control_, False);
    ExpectKeyboardAsBefore();
}

// A run killed after it recorded a binding but before the server made
// it; a live run has since bound the same character to that keycode. The
// binding is the live run's and stays.
TEST_F(XTestTyperTest, CleaningUpLeavesALiveRunsBindingOfTheSameCharacterAlone) {
    test::ChildProcess alive(StartHoldHelper(server_->DisplayName(), "\u00BD"));
    ASSERT_GT(alive.Pid(), 0);
    const KeyCode half = KeycodeCarrying(control_, XK_onehalf);
    ASSERT_NE(half, 0);
    char killedRun[64];  // its owner window is gone
    std::snprintf(killedRun, sizeof killedRun, "1 5eed 99999 %x bd bd\n", static_cast<unsigned>(half));
    XChangeProperty(control_, DefaultRootWindow(control_), XInternAtom(control_, "_DREV_KEYBOARD_LENT_KEYCODES", False),
                    XA_STRING, 8, PropModeAppend, reinterpret_cast<unsigned char*>(killedRun),
                    static_cast<int>(std::strlen(killedRun)));
    XSync(control_, False);
    const std::vector<KeySym> bound = KeyboardMapping(control_);
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(typer->RecoveredKeycodes(), 0);
        EXPECT_EQ(KeyboardMapping(control_), bound) << "the live run's binding was taken";
    }
    alive.Signal(SIGTERM);
    ExpectKeyboardAsBefore();
    EXPECT_EQ(LentRecord(control_), "");
}

// Appends lines to the typers' record, as a run that is gone (its owner
// window 1 does not exist) or someone else could have left them.
void AppendToRecord(Display* display, const std::string& lines) {
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_DREV_KEYBOARD_LENT_KEYCODES", False),
                    XA_STRING, 8, PropModeAppend, reinterpret_cast<const unsigned char*>(lines.data()),
                    static_cast<int>(lines.size()));
    XSync(display, False);
}

// A record naming keys of the layout with their own keysyms, a modifier
// even with a claim: the next typer empties none of them.
TEST_F(XTestTyperTest, AForgedRecordEmptiesNoKeyOfTheLayoutNorAModifier) {
    std::string forged;
    for (const int keycode : {38, 36, 50}) {
        int width = 0;
        KeySym* row = XGetKeyboardMapping(control_, static_cast<KeyCode>(keycode), 1, &width);
        ASSERT_NE(row, nullptr);
        char line[96];
        std::snprintf(line, sizeof line, "1 5eed 99999 %x %lx %lx\n", static_cast<unsigned>(keycode), row[0],
                      row[1] != NoSymbol ? row[1] : row[0]);
        forged += line;
        XFree(row);
    }
    forged += "1 5eed 99999 32\n";  // a claim of Shift_L's keycode 50
    AppendToRecord(control_, forged);
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(typer->RecoveredKeycodes(), 0);
        EXPECT_EQ(KeyboardMapping(control_), mappingBefore_);
        EXPECT_EQ(Type(*typer, "+a{ENTER}", 3), (Tokens{"Shift_L", "S-A", "~A", "~Shift_L", "Return", "~Return"}));
    }
    ExpectKeyboardAsBefore();
    EXPECT_EQ(LentRecord(control_), "") << "the gone run's lines stay";
}

#ifdef DREV_TYPE_PATH
// Two drev-type processes typing characters the layout lacks at the same
// time into one window: neither takes the other's keycodes, so every
// character arrives as typed, and the keymap is as before after both.
TEST_F(XTestTyperTest, TwoDrevTypesAtOnceKeepOffEachOthersKeycodes) {
    const std::string first = "åäöÅÄÖ", second = "½¼¾§¶Жж";
    std::string firstText, secondText;
    for (int i = 0; i < 20; ++i) firstText += first, secondText += second;
    const std::vector<std::string> environment = {"DISPLAY=" + server_->DisplayName()};
    test::ChildProcess one(Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", firstText}, environment));
    test::ChildProcess two(Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", secondText}, environment));
    ASSERT_GT(one.Pid(), 0);
    ASSERT_GT(two.Pid(), 0);
    EXPECT_EQ(one.Signal(0), 0);
    EXPECT_EQ(two.Signal(0), 0);
    const std::size_t characters = 20 * (6 + 7);
    const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
        return static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [](auto& k) {
                   return k.press && !k.text.empty();
               })) >= characters && KeyRecorder::AllReleased(e);
    });
    // Each text in its own order, however the two interleave.
    std::string fromFirst, fromSecond, other;
    std::size_t at = 0;
    const std::string typed = InsertedText(events);
    while (at < typed.size()) {
        const std::size_t start = at;
        DecodeUtf8(typed, at);
        if (at == start) break;
        const std::string character = typed.substr(start, at - start);
        (first.find(character) != std::string::npos ? fromFirst
         : second.find(character) != std::string::npos ? fromSecond : other) += character;
    }
    EXPECT_EQ(fromFirst, firstText);
    EXPECT_EQ(fromSecond, secondText);
    EXPECT_EQ(other, "");
    ExpectKeyboardAsBefore();
    EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); })) << "left in the record: " << LentRecord(control_);
}

// Two drev-types at once, round after round, each with more characters
// the layout lacks than there are spare keycodes, so that the one that
// starts second finds spare keycodes claimed or bound by the other (and
// waits for them, or takes the groups media keys lend). Each run ends
// with status 0 and its whole text, or (had it found no place) with
// status 1: never 0 with a text lost. On `us,ru` only the Greek letters
// are lacking, and the Cyrillic ones are typed in the second layout.
TEST_F(XTestTyperTest, TwoDrevTypesAtOnceTypeEveryTextWholeRoundAfterRound) {
    std::string greek, cyrillic;
    for (char32_t c = U'α'; c <= U'ω'; ++c) AppendUtf8(greek, c);
    for (char32_t c = U'а'; c <= U'я'; ++c) AppendUtf8(cyrillic, c);
    const std::vector<std::string> environment = {"DISPLAY=" + server_->DisplayName()};
    std::string lost;
    for (int round = 0; round < 100 && lost.empty(); ++round) {
        if (round == 50) {
            ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup("us,ru", 0));
        }
        recorder_->Clear();
        test::ChildProcess one(Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", greek}, environment, true));
        test::ChildProcess two(Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", cyrillic}, environment, true));
        ASSERT_GT(one.Pid(), 0);
        ASSERT_GT(two.Pid(), 0);
        const int statusOne = one.Signal(0), statusTwo = two.Signal(0);
        ASSERT_TRUE(WIFEXITED(statusOne) && WIFEXITED(statusTwo));
        std::size_t expected = 0;
        for (const auto& [status, text] : {std::pair{statusOne, greek}, std::pair{statusTwo, cyrillic}}) {
            if (WEXITSTATUS(status) == 0) expected += text.size() / 2;
            else if (WEXITSTATUS(status) != 1) lost += "status " + std::to_string(WEXITSTATUS(status)) + "; ";
        }
        const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
            return static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [](auto& k) {
                       return k.press && !k.text.empty();
                   })) >= expected && KeyRecorder::AllReleased(e);
        });
        std::string fromOne, fromTwo;
        const std::string typed = InsertedText(events);
        for (std::size_t at = 0; at + 1 < typed.size(); at += 2)
            (greek.find(typed.substr(at, 2)) != std::string::npos ? fromOne : fromTwo) += typed.substr(at, 2);
        if (WEXITSTATUS(statusOne) == 0 && fromOne != greek)
            lost += "round " + std::to_string(round) + ": the Greek text came as '" + fromOne + "'; ";
        if (WEXITSTATUS(statusTwo) == 0 && fromTwo != cyrillic)
            lost += "round " + std::to_string(round) + ": the Cyrillic text came as '" + fromTwo + "'; ";
    }
    EXPECT_EQ(lost, "");
    ExpectKeyboardAsBefore();
    EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); })) << "left in the record: " << LentRecord(control_);
}

#ifdef DREV_TYPE_PATH
// The race two drev-types at once run into, step by step: a typer reads
// the keymap while every spare keycode is empty, then another typer
// claims and binds them all before its first key-string. It waits for
// them (here until the other's restorer hands them on) and types every
// character; it used to find its pool empty and drop them.
TEST_F(XTestTyperTest, ATyperWhoseSpareKeycodesAnotherBoundMeanwhileWaitsForThem) {
    auto typer = OpenTyper(1s);
    ASSERT_NE(typer, nullptr);
    ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", EveryKeycodesWorth()},
                        {"DISPLAY=" + server_->DisplayName()}),
              0);
    ASSERT_NE(KeyboardMapping(control_), mappingBefore_) << "the other run's bindings are gone already";
    const std::string lacking = "\u00BD\u00BE\u00A5\u0416";
    recorder_->Clear();
    typer->Perform(ReadUnicodeKeyString(lacking).actions);
    const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
        return KeyRecorder::AllReleased(e) &&
               std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 4;
    });
    EXPECT_EQ(InsertedText(events), lacking);
    typer.reset();
    ExpectKeyboardAsBefore();
}

#endif

// Two restorers hold the last bindings of two drev-types, Greek letters
// and Cyrillic ones. A typer that types Greek takes over only the keycodes
// that carry its letters; a typer that starts beside it to type Cyrillic
// finds its letters where the other restorer left them and writes no
// keymap. Taking every restorer's keycodes left the second typer none but
// to wait for the first to end.
TEST_F(XTestTyperTest, ATyperTakesOverOnlyTheRestorersKeycodesItsKeyStringNeeds) {
    std::string greek, cyrillic;
    for (char32_t c = 0x3B1; c <= 0x3C9; ++c) AppendUtf8(greek, c);
    for (char32_t c = 0x430; c <= 0x44F; ++c) AppendUtf8(cyrillic, c);
    const std::vector<std::string> environment = {"DISPLAY=" + server_->DisplayName()};
    ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", greek}, environment), 0);
    ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", cyrillic}, environment), 0);
    {
        auto greekTyper = OpenTyper(1s);
        ASSERT_NE(greekTyper, nullptr);
        recorder_->Clear();
        greekTyper->Perform(ReadUnicodeKeyString(greek).actions);
        auto cyrillicTyper = OpenTyper(1s);
        ASSERT_NE(cyrillicTyper, nullptr);
        cyrillicTyper->Perform(ReadUnicodeKeyString(cyrillic).actions);
        const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
            return KeyRecorder::AllReleased(e) &&
                   std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 25 + 32;
        });
        EXPECT_EQ(InsertedText(events), greek + cyrillic);
        EXPECT_EQ(greekTyper->KeymapWrites(), 0u) << "the Greek letters were bound again";
        EXPECT_EQ(cyrillicTyper->KeymapWrites(), 0u) << "the Cyrillic letters were bound again";
    }
    ExpectKeyboardAsBefore();
}

// A typer left with one spare keycode while another typer holds the rest,
// every place of its own used a moment ago and no media key to lend a
// group: when the other ends and its
// restorer holds the rest, the next new character goes on one of those,
// taken over at once. It used to wait out the hold for a place of its own
// (two typers at once stalled a second per such place).
TEST_F(XTestTyperTest, ATyperTakesOverTheRestorersKeycodesRatherThanWaitForItsOwnPlaces) {
    // Four layouts: no media key lends a group instead.
    ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup("us,ru,de,fr", 0));
    const std::vector<int> spare = EmptyKeycodes(control_);
    ASSERT_GE(spare.size(), 2u);
    const int own = spare.front();
    {
        // The other typer, on a connection of its own: it claims every
        // spare keycode but one.
        Display* otherConnection = XOpenDisplay(server_->DisplayName().c_str());
        ASSERT_NE(otherConnection, nullptr);
        auto other = std::make_unique<LentKeycodeRecord>(otherConnection);
        other->Begin();
        for (std::size_t i = 1; i < spare.size(); ++i) ASSERT_TRUE(other->Claim(spare[i]));
        XSync(otherConnection, False);

        auto typer = OpenTyper(1s);
        ASSERT_NE(typer, nullptr);
        std::string first;  // more than the one keycode's places
        for (char32_t c = 0x4E00; c < 0x4E00 + 16; ++c) AppendUtf8(first, c);
        recorder_->Clear();
        typer->Perform(ReadUnicodeKeyString(first).actions);
        const auto firstEvents = recorder_->WaitUntil([](const KeyRecorder::Events& e) {
            return KeyRecorder::AllReleased(e) &&
                   std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 16;
        });
        ASSERT_EQ(InsertedText(firstEvents), first);
        const std::vector<SpareKeyRow> before = ReadSpareKeys(control_, {own});
        ASSERT_EQ(before.size(), 1u);

        other->MarkAsRestorer();
        XSync(otherConnection, False);
        recorder_->Clear();
        typer->Perform(ReadUnicodeKeyString("\u4F00").actions);
        const auto events = recorder_->WaitUntil([](const KeyRecorder::Events& e) {
            return KeyRecorder::AllReleased(e) &&
                   std::any_of(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); });
        });
        EXPECT_EQ(InsertedText(events), "\u4F00");
        const std::vector<SpareKeyRow> after = ReadSpareKeys(control_, {own});
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.front().groups, before.front().groups)
            << "a place of its own was taken back while the restorer's keycodes were there to take over";
        other->End();
        other.reset();
        XCloseDisplay(otherConnection);
    }
    ExpectKeyboardAsBefore();
}

// Another typer holds every spare keycode and has stopped binding (here
// idle with a long hold): a typer waits for one while it binds nothing,
// then refuses the key-string with one line naming the character, having
// typed none of it.
TEST_F(XTestTyperTest, ATyperWhoseSpareKeycodesAnotherKeepsIdleGivesUpWithOneLine) {
    auto holder = OpenTyper(60s);
    ASSERT_NE(holder, nullptr);
    holder->Perform(ReadUnicodeKeyString(EveryKeycodesWorth()).actions);
    auto typer = OpenTyper();
    ASSERT_NE(typer, nullptr);
    recorder_->Clear();
    const auto start = std::chrono::steady_clock::now();
    try {
        typer->Perform(ReadUnicodeKeyString("a\u00BE").actions);
        ADD_FAILURE() << "the key-string was taken";
    } catch (const std::runtime_error& refused) {
        const std::string line = refused.what();
        EXPECT_NE(line.find("cannot type U+00BE: other typers running hold every spare keycode"), std::string::npos)
            << line;
    }
    EXPECT_GT(std::chrono::steady_clock::now() - start, 5s) << "it did not wait for the other typer";
    EXPECT_EQ(Type(*typer, "z", 1), Plain("z")) << "the refused key-string typed some of its keys";
    typer.reset();
    holder->ReleaseHeldKeys();  // gives its keycodes back now, not after its hold
    holder.reset();
    ExpectKeyboardAsBefore();
}

// Every keycode carries a key: a character the layout lacks has nowhere
// to go. The key-string is refused with one line naming the character,
// before any of its keys goes out; drev-type ends with status 1.
TEST_F(XTestTyperTest, WithNoFreeKeycodeACharacterTheLayoutLacksIsRefusedAndNothingTyped) {
    // Four layouts: media keys have no group to lend either.
    ASSERT_EQ(test::Run({"setxkbmap", "-layout", "us,ru,de,fr"}, {"DISPLAY=" + server_->DisplayName()}), 0);
    FillEmptyKeycodes();
    {
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        recorder_->Clear();
        try {
            typer->Perform(ReadUnicodeKeyString("a\u00BEb").actions);
            ADD_FAILURE() << "the key-string was taken";
        } catch (const std::runtime_error& refused) {
            const std::string line = refused.what();
            EXPECT_NE(line.find("cannot type U+00BE"), std::string::npos) << line;
            EXPECT_NE(line.find("no spare keycode"), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
        EXPECT_EQ(Type(*typer, "z", 1), Plain("z")) << "the refused key-string typed some of its keys";
    }
#ifdef DREV_TYPE_PATH
    EXPECT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", "a\u00BEb"}, {"DISPLAY=" + server_->DisplayName()},
                        true),
              1);
#endif
    ExpectKeyboardAsBefore();
}

// The layouts of the keymaps that media keys lend groups on, and the one
// locked while typing: a media key lends the groups after the layouts'.
struct LendingLayouts {
    const char* layouts;
    int group;
};
constexpr LendingLayouts kLendingLayouts[] = {{"us", 0}, {"us,ru", 0}, {"us,ru", 1}, {"us,ru,de", 2}};

// Every keycode carries a key: characters the layout lacks go on the
// groups of media and launch keys after the layouts' own. Such a key shows
// its own keysym in each layout's group while it lends (XF86AudioMute
// stays XF86AudioMute whatever layout is in effect), the group the user
// locked is the one in effect after typing, and once the bindings are
// given back every key has its own groups again, and no more.
TEST_F(XTestTyperTest, WithNoFreeKeycodeMediaKeysLendTheGroupsAfterTheLayouts) {
    int min = 0, max = 0;
    XDisplayKeycodes(control_, &min, &max);
    for (const LendingLayouts& row : kLendingLayouts) {
        const std::string where = std::string(row.layouts) + " group " + std::to_string(row.group + 1);
        ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup(row.layouts, row.group));
        const int layouts = static_cast<int>(std::count(row.layouts, row.layouts + std::strlen(row.layouts), ',')) + 1;
        FillEmptyKeycodes();
        const auto groupsBefore = KeyGroups();
        {
            auto typer = OpenTyper(1s);
            ASSERT_NE(typer, nullptr);
            std::string text = "a\u00BEb";
            for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) AppendUtf8(text, c);
            recorder_->Clear();
            typer->Perform(ReadUnicodeKeyString(text).actions);
            const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
                return KeyRecorder::AllReleased(e) &&
                       std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 43;
            });
            EXPECT_EQ(InsertedText(events), text) << where;
            EXPECT_EQ(typer->KeymapWrites(), 1u) << where;
            EXPECT_EQ(LockedGroup(), row.group) << where << ": the user's group was not given back";
            const auto groups = KeyGroups();
            ASSERT_EQ(groups.size(), groupsBefore.size());
            int lending = 0;
            for (std::size_t k = 0; k < groups.size(); ++k) {
                const int keycode = min + static_cast<int>(k);
                ASSERT_FALSE(groups[k].empty()) << where << ": keycode " << keycode << " emptied";
                if (groups[k].size() == groupsBefore[k].size()) continue;
                ++lending;
                ASSERT_EQ(groupsBefore[k].size(), 1u) << where << ": keycode " << keycode << " lent groups";
                ASSERT_GT(static_cast<int>(groups[k].size()), layouts) << where << ": keycode " << keycode;
                for (int g = 0; g < layouts; ++g)
                    EXPECT_EQ(EntryAt(groups[k], g)[0], groupsBefore[k][0][0])
                        << where << ": keycode " << keycode << " lost its own keysym in layout " << g + 1;
            }
            EXPECT_GT(lending, 0) << where << ": no media key lent a group";
        }
        ExpectKeyboardAsBefore();
        EXPECT_EQ(KeyGroups(), groupsBefore) << where << ": a key kept groups it did not have";
    }
}

// A keymap loaded while media keys lend their groups (setxkbmap) takes
// the typer's characters off them: the same characters are bound again,
// not typed on groups the keys no longer have.
TEST_F(XTestTyperTest, AKeymapLoadedWhileMediaKeysLendTakesTheirCharactersOff) {
    FillEmptyKeycodes();
    auto typer = OpenTyper(200ms);
    ASSERT_NE(typer, nullptr);
    EXPECT_EQ(Type(*typer, "\xBD\xBE", 2), Join({Plain("½"), Plain("¾")}));
    ASSERT_EQ(test::Run({"setxkbmap", "-layout", "us"}, {"DISPLAY=" + server_->DisplayName()}), 0);
    mappingBefore_ = KeyboardMapping(control_);
    ASSERT_TRUE(WaitFor([&] {
        typer->Perform({});
        return typer->KeymapReads() == 2;
    }));
    EXPECT_EQ(Type(*typer, "\xBD\xBE", 2), Join({Plain("½"), Plain("¾")}));
    typer.reset();
    ExpectKeyboardAsBefore();
}

// A keymap of two layouts loaded while the typer runs (the user adds a
// layout): media keys then lend only the groups after both, and each
// shows its own keysym in the second layout too.
TEST_F(XTestTyperTest, AfterASecondLayoutIsLoadedMediaKeysLendOnlyTheGroupsAfterBoth) {
    FillEmptyKeycodes();
    auto typer = OpenTyper(200ms);
    ASSERT_NE(typer, nullptr);
    EXPECT_EQ(Type(*typer, "\xBD\xBE", 2), Join({Plain("½"), Plain("¾")}));
    ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup("us,ru", 1));
    FillEmptyKeycodes();
    const auto groupsBefore = KeyGroups();
    ASSERT_TRUE(WaitFor([&] {
        typer->Perform({});
        return typer->KeymapReads() >= 2;
    }));
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 20; ++c) AppendUtf8(text, c);
    recorder_->Clear();
    typer->Perform(ReadUnicodeKeyString(text).actions);
    const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
        return KeyRecorder::AllReleased(e) &&
               std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 20;
    });
    EXPECT_EQ(InsertedText(events), text);
    const auto groups = KeyGroups();
    int lending = 0;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].size() == groupsBefore[k].size()) continue;
        ++lending;
        ASSERT_GE(groups[k].size(), 3u) << "keycode index " << k;
        EXPECT_EQ(groups[k][1][0], groupsBefore[k][0][0]) << "keycode index " << k << " lent the second layout's group";
    }
    EXPECT_GT(lending, 0);
    EXPECT_EQ(LockedGroup(), 1);
    typer.reset();
    ExpectKeyboardAsBefore();
    EXPECT_EQ(KeyGroups(), groupsBefore);
}

#ifdef DREV_TYPE_PATH
// Media keys that lent their groups get them back from drev-type's
// restorer, and, after a drev-type killed with SIGKILL, from the next run:
// their own group stays, what followed it goes.
TEST_F(XTestTyperTest, MediaKeysGetTheirGroupsBackFromTheRestorerAndAfterASigkill) {
    const std::vector<std::string> environment = {"DISPLAY=" + server_->DisplayName()};
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) AppendUtf8(text, c);
    std::string many;
    for (int i = 0; i < 40; ++i) many += "+(^(%(" + text + ")))";
    for (const LendingLayouts& row : kLendingLayouts) {
        const std::string where = std::string(row.layouts) + " group " + std::to_string(row.group + 1);
        ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup(row.layouts, row.group));
        FillEmptyKeycodes();
        const auto groupsBefore = KeyGroups();
        ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", text}, environment), 0) << where;
        ExpectKeyboardAsBefore();
        EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); }))
            << where << ": left in the record: " << LentRecord(control_);
        EXPECT_EQ(KeyGroups(), groupsBefore) << where << ", after the restorer";
        EXPECT_EQ(LockedGroup(), row.group) << where;

        test::ChildProcess drevType(Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", many}, environment));
        ASSERT_GT(drevType.Pid(), 0);
        ASSERT_TRUE(WaitFor([&] { return KeyGroups() != groupsBefore; })) << where << ": drev-type bound nothing";
        drevType.Signal(SIGKILL);
        ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", "x"}, environment), 0) << where;
        ExpectKeyboardAsBefore();
        EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); }))
            << where << ": left in the record: " << LentRecord(control_);
        EXPECT_EQ(KeyGroups(), groupsBefore) << where << ", after the SIGKILL";
    }
}
#endif

// The program itself killed with SIGKILL in the middle of its work; the
// next drev-type gives back what it left bound.
TEST_F(XTestTyperTest, DrevTypeKilledWithSigkillIsCleanedUpAfterByTheNextDrevType) {
    std::string many;
    for (int i = 0; i < 40; ++i) many += "+(^(%(\u00BD\u00A5\u00A7\u00E5)))";
    test::ChildProcess drevType(
        Spawn({DREV_TYPE_PATH, "--backend", "xtest", "--", many}, {"DISPLAY=" + server_->DisplayName()}));
    ASSERT_GT(drevType.Pid(), 0);
    ASSERT_TRUE(WaitFor([&] { return KeyboardMapping(control_) != mappingBefore_; }))
        << "drev-type bound nothing";
    drevType.Signal(SIGKILL);
    ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", "x"}, {"DISPLAY=" + server_->DisplayName()}),
              0);
    ExpectKeyboardAsBefore();
    EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); })) << "left in the record: " << LentRecord(control_);
}
#endif

// A typer that may type while a keyboard grab is held (drev-keyboard's)
// never waits: with more characters the keymap lacks in one key-string
// than it has places, it binds the oldest place again at once, and it
// ends without waiting out its last bindings. Waiting would take the hold
// time, 30 s, at least once.
TEST_F(XTestTyperTest, ATyperToldNeverToWaitNeverWaits) {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 2000; ++c) AppendUtf8(text, c);
    const ReadResult read = ReadUnicodeKeyString(text);
    ASSERT_TRUE(read.ok());
    const auto start = std::chrono::steady_clock::now();
    {
        std::string error;
        auto typer = XTestTyper::Open(server_->DisplayName().c_str(), error, {.bindingHold = 30s, .waitForClients = false});
        ASSERT_NE(typer, nullptr) << error;
        recorder_->Clear();
        typer->Perform(read.actions);
        EXPECT_GT(typer->KeymapWrites(), 1u) << "2,000 characters fit in one write";
        recorder_->WaitForReleases(2000);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the typer waited";
    ExpectKeyboardAsBefore();
}

// On a keymap of four layouts no media key has a group to lend: a text of
// more different characters than the spare keycodes' places waits for
// places to free, and takes every place the same wait frees in one keymap
// write, so that each batch as large as the places costs one write (the
// character that waited used to be written alone, two writes per batch).
TEST_F(XTestTyperTest, PastThePlacesTheRestOfTheTextIsBoundInBatchesOfOneWriteEach) {
    ASSERT_NO_FATAL_FAILURE(LoadLayoutsAndLockGroup("us,ru,de,fr", 0));
    const int spare = static_cast<int>(EmptyKeycodes(control_).size());
    ASSERT_GT(spare, 0);
    // Four groups of four levels where the keymap has AltGr, else of two.
    const int places = spare * 4 * (XKeysymToKeycode(control_, XK_ISO_Level3_Shift) != 0 ? 4 : 2);
    constexpr int kCharacters = 700;
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + kCharacters; ++c) AppendUtf8(text, c);
    {
        auto typer = OpenTyper(200ms);
        ASSERT_NE(typer, nullptr);
        recorder_->Clear();
        typer->Perform(ReadUnicodeKeyString(text).actions);
        const auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
            return KeyRecorder::AllReleased(e) &&
                   std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= kCharacters;
        });
        EXPECT_EQ(InsertedText(events), text);
        EXPECT_EQ(typer->KeymapWrites(), static_cast<std::size_t>((kCharacters + places - 1) / places))
            << places << " places";
        EXPECT_EQ(typer->SpareBindings(), static_cast<std::size_t>(kCharacters));
        EXPECT_EQ(LockedGroup(), 0);
    }
    ExpectKeyboardAsBefore();
}

// drev-type ends at once and leaves its last bindings to its restorer.
// A typer starting within the hold time takes the restorer's keycodes
// over: the same characters arrive with no keymap write, and the keymap
// is given back once the last of them has been held long enough.
TEST_F(XTestTyperTest, ATyperTakesOverTheKeycodesOfTheRestorerBeforeIt) {
    const std::string lacking = "\u00BD\u00A5\u00E5\u00C5\u20AC\u4E2D";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(test::Run({DREV_TYPE_PATH, "--backend", "xtest", "--", lacking}, {"DISPLAY=" + server_->DisplayName()}),
              0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "drev-type waited for its bindings";
    EXPECT_NE(KeyboardMapping(control_), mappingBefore_) << "the restorer gave the keymap back before its time";
    {
        std::string error;
        auto typer = XTestTyper::Open(server_->DisplayName().c_str(), error, {1s});
        ASSERT_NE(typer, nullptr) << error;
        const ReadResult read = ReadUnicodeKeyString(lacking);
        ASSERT_TRUE(read.ok());
        recorder_->Clear();
        typer->Perform(read.actions);
        auto events = recorder_->WaitUntil([&](const KeyRecorder::Events& e) {
            return KeyRecorder::AllReleased(e) &&
                   std::count_if(e.begin(), e.end(), [](auto& k) { return k.press && !k.text.empty(); }) >= 6;
        });
        EXPECT_EQ(InsertedText(events), lacking);
        EXPECT_EQ(typer->KeymapWrites(), 0u) << "the characters were bound again";
        std::this_thread::sleep_for(1200ms);  // the restorer's time is over; the keycodes are the typer's now
        EXPECT_NE(KeyboardMapping(control_), mappingBefore_) << "the restorer emptied keycodes it had handed on";
    }
    ExpectKeyboardAsBefore();
    EXPECT_TRUE(WaitFor([&] { return LentRecord(control_).empty(); })) << "left in the record: " << LentRecord(control_);
}

// A real application reads what is typed: xterm, in UTF-8, runs a shell
// line that copies its raw input to a file.
TEST_F(XTestTyperTest, XtermReceivesTheTextByteForByte) {
    const std::string text = "Hello, World! 123 ½¥£¤§´¨üåäöÜÅÄÖ¡¿ x=y-1; \"q\" @#$&*";
    std::optional<std::string> keyString = Utf8ToCp1252(text);
    ASSERT_TRUE(keyString);

    char folderTemplate[] = "/tmp/drev-xterm-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::filesystem::path folder = folderTemplate;
    std::filesystem::path ready = folder / "ready", out = folder / "out";
    std::string title = "drev-xterm-" + std::to_string(getpid());
    std::string shellLine = "stty raw -echo; : > '" + ready.string() + "'; head -c " +
                            std::to_string(text.size()) + " > '" + out.string() + "'";
    pid_t xterm = Spawn({"xterm", "-u8", "-xrm", "XTerm*utf8: 1", "-title", title, "-geometry", "80x10+0+0",
                         "-e", "sh", "-c", shellLine},
                        {"DISPLAY=" + server_->DisplayName(), "LC_ALL=C.UTF-8"}, true);
    ASSERT_GT(xterm, 0);

    Window window = 0;
    bool started = WaitFor([&] { return (window = FindWindowNamed(control_, title)) != 0; }) &&
                   WaitFor([&] { return std::filesystem::exists(ready); });
    if (started) {
        XSetInputFocus(control_, window, RevertToParent, CurrentTime);
        XSync(control_, False);
        auto typer = OpenTyper();
        ASSERT_NE(typer, nullptr);
        typer->Perform(ReadKeyString(*keyString).actions);
        WaitFor([&] { return ReadFile(out).size() >= text.size(); });
        EXPECT_EQ(ReadFile(out), text);
    }
    EXPECT_TRUE(started) << "xterm did not start";
    int status = 0;
    if (!WaitFor([&] { return waitpid(xterm, &status, WNOHANG) == xterm; }, 2s)) {
        kill(xterm, SIGTERM);
        waitpid(xterm, &status, 0);
    }
    std::filesystem::remove_all(folder);
    ExpectKeyboardAsBefore();
}

#ifdef DREV_TYPE_PATH
// The command-line typist with this backend: its arguments arrive in order
// in the focused window, and it leaves the keymap as it found it.
TEST_F(XTestTyperTest, DrevTypeTypesItsArgumentsIntoTheFocusedWindow) {
    std::vector<std::string> args = {DREV_TYPE_PATH, "--backend", "xtest", "--", "%(^(a))", "{}}", "\u00FC\u00C5 1"};
    pid_t pid = Spawn(args, {"DISPLAY=" + server_->DisplayName()});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    auto events = recorder_->WaitForReleases(10);
    EXPECT_EQ(KeyRecorder::Tokens(events),
              Join({{"Alt_L", "A-Control_L", "C-A-a", "~a", "~Control_L", "~Alt_L"}, Shifted("}"), Plain("ü"),
                    Shifted("Å"), Plain("space"), Plain("1")}));
    ExpectKeyboardAsBefore();
}
#endif

}  // namespace
}  // namespace drev
