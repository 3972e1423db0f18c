// Which keys the uinput typer presses for each character and named key, so
// that the session, decoding them with its own layout (session_keyboard.h),
// gets exactly that character or keysym.
//
// A character is typed, in this order of preference:
//  1. as the key and level (Shift, AltGr) that give it in the session's
//     current layout;
//  2. in a desktop session, as a dead key followed by a second key, when the
//     Compose table that applications use makes the character of the two:
//     on a German layout ^ is the dead circumflex and a space, ´ the dead
//     acute twice, é the dead acute and e;
//  3. in a desktop session, as Unicode input: Ctrl+Shift+U, the code point
//     in hexadecimal, a space. GTK applications and IBus understand this;
//     others receive the keys as they are (Ctrl+U, digits, a space). Each
//     hexadecimal digit is a key that carries the digit in some group or
//     level and is pressed alone, which GTK reads as that digit (on a
//     French layout the digits need Shift otherwise, and releasing Shift
//     in the middle would end the input early);
//  4. on the text console, as Alt held while the decimal code point is
//     typed on the keypad: the console's own way (Ctrl+Shift+U would be ^U
//     there, which erases the line).
// A named key is the key that gives its keysym (named_keysyms.h) in the
// current layout. When the layout has no such key ({F13} to {F16} and
// {CLEAR} on the usual layouts, whose F13 key gives XF86Tools) or cannot
// do the Unicode input (no U, a hexadecimal digit on no key), nothing is
// typed for it and the caller gets the reason.
#pragma once

#include "engine/numbered_table.h"
#include "engine/text/keystring.h"
#include "platform/typer/layout/layout_character_map.h"
#include "platform/typer/layout/session_keyboard.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct xkb_keymap;

namespace drev {

struct KeyEvent {
    int code;   // Linux key code
    bool down;  // pressed, or released
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct KeySequence {
    std::vector<KeyEvent> events;
    // Several keys in a row (a dead key, the Unicode input): the modifiers
    // the key-string holds must be up while they go out.
    bool alone = false;
};

// The session's keymap as xkbcommon compiles it from the keyboard's rule
// names, and from nothing else (never XKB_DEFAULT_* behind their back), or
// from the compositor's keymap text when the keyboard has it.
// nullptr when the names do not compile.
std::shared_ptr<xkb_keymap> CompileSessionKeymap(const SessionKeyboard& keyboard);

class UinputLayout {
public:
    // Compiles the session's keymap. nullopt and a one-line message when
    // xkbcommon cannot. `composeLocale` names the Compose table (a locale
    // such as "de_DE.UTF-8"; an unknown one falls back to "C").
    static std::optional<UinputLayout> Load(const SessionKeyboard& keyboard, const std::string& composeLocale,
                                            std::string& error);

    // The keys that type a character, or nullopt and why not.
    std::optional<KeySequence> Character(char32_t codePoint, std::string& why) const;
    std::optional<KeySequence> Named(NamedKey key, std::string& why) const;

    // The key that is Shift, Ctrl or Alt in the current layout (it may be
    // another key than the usual one, as with ctrl:swapcaps).
    int ModifierKey(Modifier modifier) const { return modifierKeys_[static_cast<std::size_t>(modifier)]; }
    // Whether the key changes the modifiers when pressed: Shift, Ctrl, Alt,
    // the level-three key (AltGr) and the other modifier keys of a PC keyboard.
    bool IsModifierKey(int code) const;

    // Every key code a sequence may press.
    std::set<int> Keys() const;

    // What this layout cannot type at all, one line each, for a notice.
    std::vector<std::string> Limits() const;

    const SessionKeyboard& Session() const { return keyboard_; }
    // The session's keymap, compiled.
    xkb_keymap* Keymap() const { return map_.Keymap(); }

private:
    struct Pair {  // a dead key and the key after it
        KeyStroke dead;
        KeyStroke second;
    };

    UinputLayout(SessionKeyboard keyboard, LayoutCharacterMap map) : keyboard_(std::move(keyboard)), map_(std::move(map)) {}

    std::optional<KeyStroke> InCurrentLayout(std::uint32_t keysym) const;
    std::vector<KeyEvent> StrokeEvents(const KeyStroke& stroke) const;
    void FindModifierKeys();
    void FindDeadKeyPairs(xkb_keymap* keymap, const std::string& composeLocale);
    void FindUnicodeInputKeys(xkb_keymap* keymap);
    std::optional<KeySequence> UnicodeInput(char32_t codePoint, std::string& why) const;
    // Why the Unicode input cannot type these digits, or "".
    std::string UnicodeInputProblem(std::string_view hexDigits) const;
    KeySequence ConsoleInput(char32_t codePoint) const;
    std::string LayoutName() const;

    using ByHexDigit = NumberedTable<int, 0x0, 0xF>;  // by a hexadecimal digit's value

    SessionKeyboard keyboard_;
    LayoutCharacterMap map_;
    std::array<int, 3> modifierKeys_{};
    std::unordered_map<char32_t, Pair> deadKeyPairs_;
    // Unicode input: the key that gives U with Shift, the key GTK reads as
    // each hexadecimal digit (0 for none), the space bar.
    std::optional<KeyStroke> unicodeStart_;
    ByHexDigit hexDigitKeys_{};
    int spaceKey_ = 0;
};

}  // namespace drev
