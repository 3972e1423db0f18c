// The uinput backend against a stand-in device that records the setup and
// the events as the kernel would receive them; what arrives is read back
// as the session would (usupport/session_decoder.h).
#include "platform/typer/uinput/uinput_typer.h"

#include "engine/text/cp1252.h"
#include "platform/typer/layout/named_keysyms.h"
#include "tests/typer/usupport/fake_uinput_device.h"
#include "tests/typer/usupport/recording_typer.h"
#include "tests/typer/usupport/session_decoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <set>
#include <stdexcept>
#include <vector>

namespace drev {
namespace {

using testing::DeviceRecord;
using testing::FakeClock;
using testing::FakeUinputDevice;
using testing::RecordingTyper;
using testing::SessionDecoder;

SessionKeyboard Keyboard(const std::string& layouts, std::size_t active = 0, bool console = false) {
    SessionKeyboard keyboard;
    keyboard.unicodeInput = !console;  // as under IBus
    keyboard.layouts.clear();
    std::size_t start = 0;
    while (start <= layouts.size()) {
        const std::size_t comma = std::min(layouts.find(',', start), layouts.size());
        keyboard.layouts.push_back({layouts.substr(start, comma - start), ""});
        start = comma + 1;
    }
    keyboard.activeLayout = active;
    keyboard.source = "the test";
    keyboard.textConsole = console;
    return keyboard;
}

// One key event as the test writes it: code, 1 down or 0 up.
struct Key {
    int code;
    int value;
    friend bool operator==(const Key&, const Key&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Key& key) {
        return out << key.code << (key.value ? " down" : " up");
    }
};

std::vector<Key> Tap(int code) { return {{code, 1}, {code, 0}}; }
std::vector<Key> Around(int modifier, std::vector<Key> inner) {
    inner.insert(inner.begin(), {modifier, 1});
    inner.push_back({modifier, 0});
    return inner;
}
std::vector<Key> Then(std::vector<Key> first, const std::vector<Key>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class UinputTyperTest : public ::testing::Test {
protected:
    UinputTyperTest() {
        NewDevice();
        options_.device.clock = &clock_;
    }

    // The device the next Open takes (the same record).
    void NewDevice() {
        auto device = std::make_unique<FakeUinputDevice>(record_, [this](const input_event* events, std::size_t n) {
            written_.insert(written_.end(), events, events + n);
            lastWrite_ = clock_.Now();
        });
        device_ = device.get();
        pendingDevice_ = std::move(device);
    }

    UinputTyper& Open(const SessionKeyboard& keyboard = Keyboard("us")) {
        options_.keyboard = keyboard;
        std::string error;
        typer_ = UinputTyper::Open(std::move(pendingDevice_), options_, error);
        if (!typer_) throw std::runtime_error(error);
        return *typer_;
    }

    void Type(const Cp1252String& keyString) { KeyStringTyper(*typer_).TypeKeyString(keyString); }

    // Every key event written, checking that each ends its own frame.
    std::vector<Key> Keys() const {
        std::vector<Key> keys;
        for (std::size_t i = 0; i < written_.size(); ++i) {
            if (i % 2 == 0) {
                EXPECT_EQ(written_[i].type, EV_KEY);
                keys.push_back({written_[i].code, written_[i].value});
            } else {
                EXPECT_EQ(written_[i].type, EV_SYN);
                EXPECT_EQ(written_[i].code, SYN_REPORT);
            }
        }
        EXPECT_EQ(written_.size() % 2, 0u);
        return keys;
    }

    std::vector<Key> Typed(const Cp1252String& keyString, const SessionKeyboard& keyboard = Keyboard("us")) {
        Open(keyboard);
        Type(keyString);
        return Keys();
    }

    // What the session makes of everything written so far.
    std::unique_ptr<SessionDecoder> Decoded() const {
        auto decoder = std::make_unique<SessionDecoder>(options_.keyboard);
        decoder->Feed(written_.data(), written_.size());
        EXPECT_EQ(decoder->KeysDown(), 0);
        return decoder;
    }

    DeviceRecord record_;
    FakeClock clock_;
    std::vector<input_event> written_;
    PacingClock::TimePoint lastWrite_{};
    FakeUinputDevice* device_ = nullptr;
    std::unique_ptr<UinputDevice> pendingDevice_;
    UinputTyper::Options options_;
    std::unique_ptr<UinputTyper> typer_;
};

TEST_F(UinputTyperTest, CreatesOneNamedKeyboardWithTheStandardKeysAndNoPowerKey) {
    Open();
    EXPECT_EQ(record_.name, "DREV Keyboard");
    EXPECT_EQ(record_.id.bustype, BUS_VIRTUAL);
    EXPECT_EQ(record_.eventBits, std::set<int>{EV_KEY});
    for (int key : {KEY_A, KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT, KEY_F16, KEY_SYSRQ, KEY_SPACE, KEY_KP5})
        EXPECT_EQ(record_.keyBits.count(key), 1u) << key;
    for (int key : {KEY_POWER, KEY_SLEEP, KEY_MUTE, KEY_VOLUMEUP})
        EXPECT_EQ(record_.keyBits.count(key), 0u) << key;
    EXPECT_EQ(record_.creates, 1);
    typer_.reset();
    EXPECT_EQ(record_.destroys, 1);
}

// The kernel drops the events a reader has not read when the device goes:
// a compositor busy for some time (KWin lost whole lines at 100 ms) still
// gets the last keys. A keyboard that typed nothing goes at once.
TEST_F(UinputTyperTest, AKeyboardThatTypedStaysHalfASecondAfterItsLastKey) {
    using namespace std::chrono_literals;
    Open();
    const PacingClock::TimePoint opened = clock_.Now();
    typer_.reset();
    EXPECT_EQ(clock_.Now(), opened);

    NewDevice();
    Open();
    Type("a");
    const PacingClock::TimePoint typed = lastWrite_;
    EXPECT_EQ(record_.destroys, 1);
    typer_.reset();
    EXPECT_EQ(record_.destroys, 2);
    EXPECT_GE(clock_.Now() - typed, 500ms);
}

// A new keyboard's first keys reach the desktop only once it has opened
// the device (KWin under load took more than a second): where the desktop
// lists what it has taken, the keyboard waits to be listed, within a
// bound; elsewhere, or with its event node unknown, the settle time alone.
TEST_F(UinputTyperTest, ANewKeyboardWaitsUntilTheDesktopHasTakenIt) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::string eventNode;
        bool watched;
        std::chrono::milliseconds takenAfter;  // when the desktop lists it
        std::chrono::milliseconds ready;       // when the typer may type
    };
    for (const Case& c : {Case{"taken late", "event9", true, 1200ms, 1200ms},
                          Case{"taken within the settle time", "event9", true, 100ms, 500ms},
                          Case{"never taken", "event9", true, 60000ms, 5000ms},
                          Case{"no desktop that tells", "event9", false, 1200ms, 500ms},
                          Case{"event node unknown", "", true, 1200ms, 500ms}}) {
        SCOPED_TRACE(c.name);
        NewDevice();
        device_->eventNode = c.eventNode;
        const PacingClock::TimePoint start = clock_.Now();
        std::vector<std::string> asked;
        options_.device.desktopHasTaken = nullptr;
        if (c.watched)
            options_.device.desktopHasTaken = [&](const std::string& node) {
                asked.push_back(node);
                return clock_.Now() - start >= c.takenAfter;
            };
        Open();
        EXPECT_GE(clock_.Now() - start, c.ready);
        EXPECT_LT(clock_.Now() - start, c.ready + options_.device.takenPoll);
        for (const std::string& node : asked) EXPECT_EQ(node, "event9");
        typer_.reset();
    }
}

// udev tags a device ID_INPUT_KEYBOARD only with all of keys 1 to 31; on
// German and French the layout's own keys lack some (the dead keys).
TEST_F(UinputTyperTest, EveryLayoutAnnouncesKeys1To31AndTheKeysOfItsNamedKeys) {
    for (const char* layout : {"us", "de", "fr", "ru"}) {
        SCOPED_TRACE(layout);
        RecordingTyper typing(Keyboard(layout));
        const DeviceRecord& record = typing.record;
        for (int key = 1; key <= 31; ++key) EXPECT_EQ(record.keyBits.count(key), 1u) << key;
        for (std::size_t k = 0; k < NamedKeysyms.size(); ++k) {
            std::string why;
            if (const auto keys = typing.Typer().Layout().Named(static_cast<NamedKey>(k), why)) {
                for (const KeyEvent& event : keys->events) EXPECT_EQ(record.keyBits.count(event.code), 1u) << k;
            }
        }
    }
}

struct StreamCase {
    const char* keyString;
    const char* layout;
    std::vector<Key> keys;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << Cp1252ToUtf8(c.keyString) << " on " << c.layout; }

class UinputStream : public UinputTyperTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(UinputStream, SendsTheseKeys) {
    EXPECT_EQ(Typed(GetParam().keyString, Keyboard(GetParam().layout)), GetParam().keys);
}

// Ctrl+Shift+U, the hexadecimal digits, a space.
std::vector<Key> UnicodeInput(std::vector<int> digitKeys) {
    std::vector<Key> keys = Around(KEY_LEFTCTRL, Around(KEY_LEFTSHIFT, Tap(KEY_U)));
    for (int key : digitKeys) keys = Then(keys, Tap(key));
    return Then(keys, Tap(KEY_SPACE));
}

INSTANTIATE_TEST_SUITE_P(KeyStrings, UinputStream, ::testing::Values(
    StreamCase{"a", "us", Tap(KEY_A)},
    StreamCase{"A", "us", Around(KEY_LEFTSHIFT, Tap(KEY_A))},
    StreamCase{"!", "us", Around(KEY_LEFTSHIFT, Tap(KEY_1))},
    // Shift from the key-string is not pressed a second time.
    StreamCase{"+A", "us", Around(KEY_LEFTSHIFT, Tap(KEY_A))},
    StreamCase{"%(^({DOWN}))", "us", Around(KEY_LEFTALT, Around(KEY_LEFTCTRL, Tap(KEY_DOWN)))},
    StreamCase{"{PRTSC}{F12}{BS}", "us", Then(Then(Tap(KEY_SYSRQ), Tap(KEY_F12)), Tap(KEY_BACKSPACE))},
    StreamCase{" the ", "us",
               Then(Then(Then(Tap(KEY_SPACE), Tap(KEY_T)), Then(Tap(KEY_H), Tap(KEY_E))), Tap(KEY_SPACE))},
    // The main-block key, not the extra key of 105-key keyboards.
    StreamCase{"<", "us", Around(KEY_LEFTSHIFT, Tap(KEY_COMMA))},
    // Characters the US layout lacks: ü is U+00FC, the euro sign U+20AC.
    StreamCase{"\xFC", "us", UnicodeInput({KEY_F, KEY_C})},
    StreamCase{"\x80", "us", UnicodeInput({KEY_2, KEY_0, KEY_A, KEY_C})},
    // Ctrl held by the key-string is not down during the Unicode input.
    StreamCase{"^\xA4", "us", UnicodeInput({KEY_A, KEY_4})},
    // The layout decides: German has z where US has y, ü of its own, @ on AltGr+Q.
    StreamCase{"z", "de", Tap(KEY_Y)},
    StreamCase{"\xFC", "de", Tap(KEY_LEFTBRACE)},
    StreamCase{"@", "de", Around(KEY_RIGHTALT, Tap(KEY_Q))},
    // Modifiers tapped alone, and one tapped with another held.
    StreamCase{"^", "us", Tap(KEY_LEFTCTRL)},
    StreamCase{"%(^())", "us", Around(KEY_LEFTALT, Tap(KEY_LEFTCTRL))},
    StreamCase{"^(a+)", "us", Around(KEY_LEFTCTRL, Then(Tap(KEY_A), Tap(KEY_LEFTSHIFT)))}));

TEST_F(UinputTyperTest, DeviceFailureMidStringReleasesWhatIsHeldAndReportsIt) {
    device_->failWriteNumber = 2;  // "+(ab)": Shift goes down, then "a" fails
    UinputTyper& typer = Open();
    EXPECT_THROW(typer.Perform(ReadKeyString("+(ab)").actions), std::runtime_error);
    EXPECT_EQ(Keys(), (std::vector<Key>{{KEY_LEFTSHIFT, 1}, {KEY_LEFTSHIFT, 0}}));
}

// Whoever hands over actions that leave a modifier down, nothing stays down.
TEST_F(UinputTyperTest, ActionsLeavingAModifierDownAreClosedAtTheEnd) {
    Open().Perform({{.kind = KeyAction::Kind::ModifierDown, .modifier = Modifier::Ctrl},
                    {.kind = KeyAction::Kind::PressKey, .key = NamedKey::LEFT}});
    EXPECT_EQ(Keys(), Around(KEY_LEFTCTRL, Tap(KEY_LEFT)));
}

TEST_F(UinputTyperTest, SetupFailureIsReportedOnOneLine) {
    device_->failSetupWith = ENOTTY;
    std::string error;
    EXPECT_EQ(UinputTyper::Open(std::move(pendingDevice_), options_, error), nullptr);
    EXPECT_NE(error.find("/dev/uinput"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOTTY)), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(UinputTyperTest, UnknownLayoutIsReportedWithTheVariableToSet) {
    options_.keyboard = Keyboard("no-such-layout");
    options_.keyboard.source = "/etc/default/keyboard";
    std::string error;
    EXPECT_EQ(UinputTyper::Open(std::move(pendingDevice_), options_, error), nullptr);
    EXPECT_NE(error.find("no-such-layout from /etc/default/keyboard"), std::string::npos) << error;
    EXPECT_NE(error.find("XKB_DEFAULT_LAYOUT"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(record_.creates, 0);
}

TEST(UinputOpenError, SaysWhatFailedWhyAndHowToGetAccess) {
    const std::string missing = UinputOpenError("/dev/uinput", ENOENT);
    EXPECT_NE(missing.find("/dev/uinput"), std::string::npos);
    EXPECT_NE(missing.find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_NE(missing.find("sudo modprobe uinput"), std::string::npos);
    const std::string denied = UinputOpenError("/dev/uinput", EACCES);
    EXPECT_NE(denied.find(std::strerror(EACCES)), std::string::npos);
    EXPECT_NE(denied.find("70-drev-keyboard-uinput.rules"), std::string::npos);
    EXPECT_NE(denied.find("uaccess"), std::string::npos);
    for (const std::string& message : {missing, denied}) EXPECT_EQ(message.find('\n'), std::string::npos);

    std::string error;
    EXPECT_EQ(OpenUinputDevice("/nonexistent/uinput", error), nullptr);
    EXPECT_EQ(error, UinputOpenError("/nonexistent/uinput", ENOENT));
}

// Every named key gives the keysym the table names, as the session decodes
// it; the usual layouts have no key for F13 to F16 (the F13 key gives
// XF86Tools) or Clear, and those key-strings are refused.
TEST_F(UinputTyperTest, EveryNamedKeyGivesItsKeysymOrIsRefused) {
    const std::set<NamedKey> withoutKey = {NamedKey::F13, NamedKey::F14, NamedKey::F15, NamedKey::F16,
                                           NamedKey::CLEAR};
    for (const char* layout : {"us", "de"}) {
        RecordingTyper typing(Keyboard(layout));
        std::vector<input_event>& events = typing.written;
        for (std::size_t k = 0; k < NamedKeysyms.size(); ++k) {
            const auto key = static_cast<NamedKey>(k);
            const std::string name = "{" + std::string(NamedKeyName(key)) + "}";
            SCOPED_TRACE(name + " on " + layout);
            events.clear();
            if (withoutKey.count(key) != 0) {
                try {
                    typing.Type(name);
                    ADD_FAILURE() << "typed";
                } catch (const UntypableKeyString& refused) {
                    EXPECT_NE(std::string(refused.what()).find("has no key for " + name), std::string::npos)
                        << refused.what();
                }
                EXPECT_TRUE(events.empty());
                continue;
            }
            typing.Type(name);
            SessionDecoder decoder(Keyboard(layout));
            decoder.Feed(events.data(), events.size());
            EXPECT_EQ(decoder.Keysyms(), std::vector<std::uint32_t>{NamedKeysym(key)});
        }
    }
}

TEST_F(UinputTyperTest, ARefusedKeyStringTypesNothingAndSaysWhatAndOnWhichLayout) {
    options_.keyboard.source = "GNOME's input sources";
    UinputTyper& typer = Open(Keyboard("us"));
    try {
        typer.Perform(ReadKeyString("ab{F13}c").actions);
        FAIL() << "typed";
    } catch (const UntypableKeyString& refused) {
        const std::string message = refused.what();
        EXPECT_NE(message.find("cannot type {F13}"), std::string::npos) << message;
        EXPECT_NE(message.find("us from the test"), std::string::npos) << message;
        EXPECT_NE(message.find("XKB_DEFAULT_LAYOUT"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(written_.empty());
}

TEST_F(UinputTyperTest, SkippingRefusedKeyStringsTypesNothingAndThrowsNothing) {
    options_.skipUntypable = true;
    UinputTyper& typer = Open(Keyboard("ru"));
    EXPECT_NO_THROW(typer.Perform(ReadKeyString("{F14}").actions));
    EXPECT_NO_THROW(typer.Perform(ReadKeyString("\xE9").actions));
    EXPECT_TRUE(written_.empty());
    const std::vector<std::string> limits = typer.Layout().Limits();
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_NE(limits[0].find("{F13} {F14} {F15} {F16} {CLEAR}"), std::string::npos) << limits[0];
    EXPECT_NE(limits[1].find("no key for U"), std::string::npos) << limits[1];
}

// A desktop that tells of a switch between "de,us" as a layout watch does.
struct SwitchingDesktop final : LayoutWatch {
    std::optional<std::size_t> active;  // what the desktop says now
    std::optional<SessionKeyboard> Changed(const SessionKeyboard& current) override {
        if (!active || *active == current.activeLayout) return std::nullopt;
        SessionKeyboard changed = current;
        changed.activeLayout = *active;
        return changed;
    }
};

// Each key-string is typed for the layout in effect when it comes: "z" is
// the key Y of a German keyboard and the key Z of a US one.
TEST_F(UinputTyperTest, FollowsTheLayoutTheDesktopSwitchesTo) {
    auto desktop = std::make_shared<SwitchingDesktop>();
    SessionKeyboard keyboard = Keyboard("de,us");
    keyboard.watch = desktop;
    Open(keyboard);
    Type("z");
    desktop->active = 1;
    Type("z");
    desktop->active = 0;
    Type("z");
    EXPECT_EQ(Keys(), Then(Then(Tap(KEY_Y), Tap(KEY_Z)), Tap(KEY_Y)));
}

// Said once at start-up, where no single character is at hand: the notice
// names what it is about.
TEST_F(UinputTyperTest, WithoutAnInputMethodTheNoticeSaysWhatTypesNothing) {
    options_.skipUntypable = true;
    SessionKeyboard keyboard = Keyboard("de");
    keyboard.unicodeInput = false;
    UinputTyper& typer = Open(keyboard);
    EXPECT_EQ(typer.Layout().Limits().back(),
              "characters the keyboard layout de lacks type nothing: no input method that reads the Unicode "
              "input Ctrl+Shift+U (IBus, GTK's own) is known to run: set GTK_IM_MODULE=ibus where IBus runs");
}

// Ctrl+Shift+U, as GTK reads it.
struct UnicodeCase {
    const char* name;
    const char* keyString;
    SessionKeyboard keyboard;
    const char* text;                    // what arrives, UTF-8
    std::vector<std::string> shortcuts;  // what arrives as shortcuts instead
};

void PrintTo(const UnicodeCase& c, std::ostream* out) { *out << c.name; }

class UnicodeInputTest : public UinputTyperTest, public ::testing::WithParamInterface<UnicodeCase> {};

TEST_P(UnicodeInputTest, ArrivesAsTheCharacter) {
    Open(GetParam().keyboard);
    Type(GetParam().keyString);
    const auto decoder = Decoded();
    EXPECT_EQ(decoder->Text(), GetParam().text);
    EXPECT_EQ(decoder->Shortcuts(), GetParam().shortcuts);
    // Nothing of the key-string's own is down while the sequence goes out.
    bool inSequence = false;
    std::set<int> down;
    for (const Key& key : Keys()) {
        if (key.code == KEY_U && key.value == 1) {
            inSequence = true;
            EXPECT_EQ(down, (std::set<int>{KEY_LEFTCTRL, KEY_LEFTSHIFT}));
        }
        if (key.code == KEY_SPACE && key.value == 0) inSequence = false;
        if (inSequence && key.code != KEY_U && key.value == 1) {
            EXPECT_TRUE(down.empty()) << key;
        }
        if (key.value == 1) down.insert(key.code);
        else down.erase(key.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeInputTest, ::testing::Values(
    UnicodeCase{"plain", "\xE9", Keyboard("us"), "\xC3\xA9", {}},
    UnicodeCase{"held Shift is up around it", "+(\xE9)", Keyboard("us"), "\xC3\xA9", {}},
    UnicodeCase{"held Alt is up around it, and never tapped alone", "%(\xE9)", Keyboard("us"), "\xC3\xA9", {}},
    UnicodeCase{"held Alt goes down again for what follows", "%(a\xE9" "b)", Keyboard("us"), "\xC3\xA9",
                {"Alt+a", "Alt+b"}},
    UnicodeCase{"held Ctrl and Shift", "^(+(\xBD))", Keyboard("us"), "\xC2\xBD", {}},
    // On French the digits need Shift; the key alone is read as the digit.
    UnicodeCase{"a digit of another level", "\x96", Keyboard("fr"), "\xE2\x80\x93", {}},
    UnicodeCase{"us of us,ru", "\xBD", Keyboard("us,ru", 0), "\xC2\xBD", {}}));

// UTF-8 key-strings of any character: on its layout a character is its
// key; elsewhere the Unicode input or, on the console, Alt and the keypad,
// beyond the Basic Multilingual Plane too.
TEST_F(UinputTyperTest, UnicodeKeyStringsGoThroughTheLayoutOrItsFallback) {
    const struct {
        const char* name;
        SessionKeyboard keyboard;
        const char* keyString;  // UTF-8
        bool unicodeInput;      // through Ctrl+Shift+U
    } cases[] = {
        {"Russian on ru", Keyboard("ru"), "\u0416\u0449 \u0401", false},
        {"Greek on us,gr, group 2", Keyboard("us,gr", 1), "\u03B1\u03A9", false},
        {"CJK and emoji on us", Keyboard("us"), "\u4E2D\U0001F600", true},
        {"Cyrillic on the console", Keyboard("de", 0, true), "\u0416", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord record;
        std::vector<input_event> written;
        UinputTyper::Options options = options_;
        options.keyboard = c.keyboard;
        std::string error;
        auto typer = UinputTyper::Open(
            std::make_unique<FakeUinputDevice>(record, [&](const input_event* events, std::size_t n) {
                written.insert(written.end(), events, events + n);
            }),
            options, error);
        ASSERT_NE(typer, nullptr) << error;
        KeyStringTyper(*typer).TypeUnicodeKeyString(c.keyString);
        SessionDecoder decoder(c.keyboard);
        decoder.Feed(written.data(), written.size());
        EXPECT_EQ(decoder.Text(), c.keyString);
        EXPECT_EQ(decoder.KeysDown(), 0);
        const bool ctrl = std::any_of(written.begin(), written.end(), [](const input_event& e) {
            return e.type == EV_KEY && e.code == KEY_LEFTCTRL;
        });
        EXPECT_EQ(ctrl, c.unicodeInput);
    }
}

TEST_F(UinputTyperTest, WithoutUOrAHexDigitTheUnicodeInputIsRefused) {
    for (const char* layout : {"ru", "gr", "us,ru"}) {
        SCOPED_TRACE(layout);
        RecordingTyper typing(Keyboard(layout, std::string(layout) == "us,ru" ? 1 : 0));
        try {
            typing.Type("\xE9");
            ADD_FAILURE() << "typed";
        } catch (const UntypableKeyString& refused) {
            EXPECT_NE(std::string(refused.what()).find("has no key for U, which the Unicode input Ctrl+Shift+U needs"),
                      std::string::npos)
                << refused.what();
        }
        EXPECT_TRUE(typing.written.empty());
    }
}

// On German, ^ ` and ´ exist only as dead keys: the dead key and a second
// key make them, as the Compose table says (´ is the dead acute twice, since
// the dead acute and a space give an apostrophe); accented letters too.
TEST_F(UinputTyperTest, DeadKeysMakeTheAccentsAndAccentedLettersTheLayoutLacks) {
    Open(Keyboard("de"));
    Type("{^}`\xB4 \xE9\xE8\xEA\xC9 a{^}b");
    EXPECT_EQ(Decoded()->Text(), "^`\xC2\xB4 \xC3\xA9\xC3\xA8\xC3\xAA\xC3\x89 a^b");
    for (const Key& key : Keys()) EXPECT_NE(key.code, KEY_LEFTCTRL) << "typed through the Unicode input";
    // The dead circumflex is the key left of 1; a space after it.
    const std::vector<Key> keys = Keys();
    EXPECT_EQ(std::vector<Key>(keys.begin(), keys.begin() + 4), Then(Tap(KEY_GRAVE), Tap(KEY_SPACE)));
}

// The console reads Ctrl+Shift+U as ^U, which erases the line.
TEST_F(UinputTyperTest, OnTheConsoleCharactersTheLayoutLacksAreAltAndKeypadDigits) {
    Open(Keyboard("de", 0, true));
    Type("a\xE4\xE9\x80+(\xBE)");
    const auto decoder = Decoded();
    EXPECT_EQ(decoder->Text(), "a\xC3\xA4\xC3\xA9\xE2\x82\xAC\xC2\xBE");
    EXPECT_TRUE(decoder->Shortcuts().empty());
    for (const Key& key : Keys()) EXPECT_NE(key.code, KEY_LEFTCTRL);
}

// A writer passing another keyboard's events through and the typer share
// one device; the frames go out in the order written.
TEST_F(UinputTyperTest, TyperAndAnotherWriterShareOneKeyboard) {
    std::string error;
    std::optional<UinputLayout> layout = UinputLayout::Load(Keyboard("us"), "C", error);
    ASSERT_TRUE(layout) << error;
    UinputKeyboardSetup setup = UinputKeyboardSetup::Standard();
    setup.AddKeys(layout->Keys());
    setup.AddKeys(std::vector<int>{KEY_PLAYPAUSE});
    setup.miscCodes = {MSC_SCAN};  // the other keyboard's scan codes go through too
    setup.repeat = RepeatSettings{400, 40};
    UinputKeyboard::Options options;
    options.clock = &clock_;
    std::shared_ptr<UinputKeyboard> keyboard = UinputKeyboard::Create(std::move(pendingDevice_), setup, options, error);
    ASSERT_NE(keyboard, nullptr) << error;
    EXPECT_EQ(record_.eventBits, (std::set<int>{EV_KEY, EV_MSC, EV_REP}));
    EXPECT_EQ(record_.mscBits, std::set<int>{MSC_SCAN});
    EXPECT_EQ(record_.keyBits.count(KEY_PLAYPAUSE), 1u);
    ASSERT_EQ(written_.size(), 3u);  // the repeat times, then nothing until typed
    EXPECT_EQ(written_[0].type, EV_REP);
    EXPECT_EQ(written_[0].code, REP_DELAY);
    EXPECT_EQ(written_[0].value, 400);
    EXPECT_EQ(written_[1].code, REP_PERIOD);
    EXPECT_EQ(written_[1].value, 40);
    written_.clear();

    std::unique_ptr<UinputTyper> typer = UinputTyper::OnKeyboard(keyboard, *layout, false, error);
    ASSERT_NE(typer, nullptr) << error;
    keyboard->WriteKey(KEY_PLAYPAUSE, 1);
    KeyStringTyper(*typer).TypeKeyString("a");
    keyboard->WriteKey(KEY_PLAYPAUSE, 0);
    EXPECT_EQ(Keys(), Then(Then({{KEY_PLAYPAUSE, 1}}, Tap(KEY_A)), {{KEY_PLAYPAUSE, 0}}));
    typer.reset();
    EXPECT_EQ(record_.destroys, 0);  // the other writer still has it
    keyboard.reset();
    EXPECT_EQ(record_.destroys, 1);
}

TEST_F(UinputTyperTest, AKeyboardWithoutTheLayoutsKeysIsRefused) {
    std::string error;
    std::optional<UinputLayout> layout = UinputLayout::Load(Keyboard("de"), "C", error);
    ASSERT_TRUE(layout) << error;
    UinputKeyboardSetup setup;
    setup.AddKeys(std::vector<int>{KEY_A});
    UinputKeyboard::Options options;
    options.clock = &clock_;
    auto keyboard = UinputKeyboard::Create(std::move(pendingDevice_), setup, options, error);
    ASSERT_NE(keyboard, nullptr) << error;
    EXPECT_EQ(UinputTyper::OnKeyboard(keyboard, *layout, false, error), nullptr);
    EXPECT_NE(error.find("does not announce key"), std::string::npos) << error;
    EXPECT_NE(error.find("de from the test"), std::string::npos) << error;
}

}  // namespace
}  // namespace drev
