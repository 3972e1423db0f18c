// The "uinput" backend: types key-strings on a virtual keyboard made with
// Linux's uinput device, for Wayland sessions and the text console, where
// no X server takes synthetic keys.
//
// The session decodes the keys with its own layout, which this typer finds
// (session_keyboard.h) and types for: each character goes out as the keys
// that give it there, a dead key and a second key, or the Unicode input
// (uinput_layout.h). The device (uinput_keyboard.h) announces a full PC
// keyboard and paces its events.
//
// Modifiers of the key-string go down before the first key they act on,
// in the order written, and up in reverse. Around a sequence of several
// keys (a dead key, the Unicode input) they are up, so that "+(é)" does
// not turn the digits of the Unicode input into their Shift characters;
// they go down again before the next key. A modifier with nothing to act
// on is tapped alone, as the notation says.
//
// A key-string that the layout cannot type whole (a named key without a
// key, a character without a key and no way to enter it) is not typed at
// all: Perform throws UntypableKeyString, or with skipUntypable returns
// without a word, the program having said at start-up what the layout
// cannot type (Layout().Limits()).
//
// The device cannot tell the session's Caps Lock state; with Caps Lock on,
// letters arrive in the other case. A layout switched while the typer runs
// is followed where the desktop tells of it (the compositor's keymap, KDE
// Plasma, GNOME once IBus runs): before each key-string the typer asks
// whether the layout in effect changed.
#pragma once

#include "platform/process/key_release_guard.h"
#include "engine/text/keystring.h"
#include "platform/typer/uinput/uinput_device.h"
#include "platform/typer/uinput/uinput_keyboard.h"
#include "platform/typer/uinput/uinput_layout.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace drev {

// Thrown before any key of the key-string went out.
class UntypableKeyString : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UinputTyper final : public KeyActionSink, public KeyHolder {
public:
    struct Options {
        SessionKeyboard keyboard;
        std::string composeLocale = "C";  // whose Compose table applications use
        UinputKeyboard::Options device;
        bool skipUntypable = false;
    };

    // IBus answers each key in its own time, and GNOME Shell hands the key
    // on only then, with the modifiers in effect then; a modifier's change
    // takes effect at once. So a modifier pressed right after a key makes
    // that key a capital, and one let go right after a capital makes it
    // small: each change must wait until IBus has answered the keys before
    // it. Measured in GNOME Shell 43 with IBus 1.5.27 under an emulated CPU
    // (QEMU's TCG): a key reached a GTK entry 4 ms (median) to 15 ms after
    // it was written, longer while the Shell's main loop was busy; small
    // letters and capitals in turn kept every key with waits after the
    // last key of 5 to 20 ms at 10 ms between events, 20 ms at 2 to 5 ms,
    // 40 ms without gaps (30 lost some). The Shell tells no program when
    // IBus has answered, but its main loop can be waited for
    // (shell_round_trip.h). Of 100-character texts with 20 capitals, 4 of 4
    // arrived whole with the round trips, 3 ms per event and 20 ms (2 ms
    // per event lost one, the same without the round trips two), and then
    // 5 of 5 twice at 20 ms per character, but later 1 of 3; with the round
    // trips, 5 ms per event and 40 ms, 10 of 10 at 31.5 ms per character;
    // without them the same, 4 of 4 at 28.5 ms. A real CPU is several
    // times faster.
    static constexpr std::chrono::milliseconds IbusPerEvent{5};
    static constexpr std::chrono::milliseconds IbusSettle{40};
    static constexpr std::chrono::milliseconds ShellIbusPerEvent{5};
    static constexpr std::chrono::milliseconds ShellIbusSettle{40};
    // There, keys typed within a second of a new keyboard's arrival lost
    // their modifiers even so (the Shell takes a while over a new device):
    // the virtual keyboard waits this long before its first key.
    static constexpr std::chrono::milliseconds IbusSettleAfterCreate{1500};

    // Typing for `keyboard` with the Compose table of `composeLocale`, paced
    // for IBus where it takes the keys (SessionKeyboard::ibusInKeyPath).
    static Options OptionsFor(SessionKeyboard keyboard, std::string composeLocale);
    // The session's keyboard (FindSessionKeyboard over the real settings)
    // and the locale of LC_ALL, LC_CTYPE or LANG; where IBus takes the keys
    // and GNOME Shell is on the bus, paced with its round trips.
    static Options OptionsForSession();

    // /dev/uinput with OptionsForSession(). nullptr and a one-line message
    // (what failed, why, and how to get access) when it cannot start.
    static std::unique_ptr<UinputTyper> Open(std::string& error);
    // Its own virtual keyboard on `device`: the standard keys and the
    // layout's.
    static std::unique_ptr<UinputTyper> Open(std::unique_ptr<UinputDevice> device, const Options& options,
                                             std::string& error);
    // On a keyboard the caller made and may write to as well; its setup
    // must announce layout.Keys(). nullptr and a message when it does not.
    static std::unique_ptr<UinputTyper> OnKeyboard(std::shared_ptr<UinputKeyboard> keyboard, UinputLayout layout,
                                                   bool skipUntypable, std::string& error);

    // Releases every held key; the keyboard goes with its last owner.
    ~UinputTyper() override;
    UinputTyper(const UinputTyper&) = delete;
    UinputTyper& operator=(const UinputTyper&) = delete;

    // Throws UntypableKeyString (see above), and std::runtime_error when
    // the device stops taking events, after releasing what was held.
    void Perform(const KeyActions& actions) override;

    void ReleaseHeldKeys() noexcept override;

    const UinputLayout& Layout() const { return layout_; }

private:
    UinputTyper(std::shared_ptr<UinputKeyboard> keyboard, UinputLayout layout, bool skipUntypable);
    void FollowLayout();

    struct HeldModifier {
        Modifier modifier;
        bool actedOn;  // a key was typed while it was held
    };

    std::vector<std::optional<KeySequence>> Plan(const KeyActions& actions, std::string& problem) const;
    void Do(const KeyAction& action, const std::optional<KeySequence>& keys);
    void Type(const KeySequence& keys);
    void ReleaseModifier(Modifier modifier);
    void PressHeldModifiers();
    void LiftHeldModifiers();
    bool IsDown(int code) const;
    void Press(int code);
    void Release(int code);

    std::shared_ptr<UinputKeyboard> keyboard_;
    UinputLayout layout_;
    bool skipUntypable_;
    std::string composeLocale_ = "C";
    std::vector<HeldModifier> modifiers_;  // held by the key-string, in the order written
    std::vector<int> down_;                // keys down on the device, in the order pressed
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
