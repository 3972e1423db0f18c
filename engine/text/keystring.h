// The key-string notation: "+" Shift, "^" Ctrl, "%" Alt, "(...)" groups,
// "{NAME}" named keys and "{c}" braced characters. The reader turns a
// key-string into the key actions a typing backend performs.
//
// Reading rules beyond the plain notation:
//  - Key names are matched without regard to case: "{enter}" and "{Enter}"
//    are "{ENTER}". Any single character between braces is that character
//    ("{a}" types a, "{}}" a closing brace).
//  - Prefixes in a row all hold over the next item: "+^{F10}" presses Shift,
//    then Ctrl, presses F10, releases Ctrl, then Shift.
//  - A prefix with nothing to act on taps its modifier alone: at the end of
//    the key-string ("^"), before an empty group ("^()"), and directly before
//    the ")" of a group ("^(a+)" types Ctrl+a, then taps Shift with Ctrl
//    still down, then releases Ctrl).
//  - A modifier that is already held is not pressed again: "+(+a)" is
//    "+a", and the inner prefix does not release it early.
//  - Modifiers go down in the order written and come up in reverse; after
//    every key-string no modifier is down.
//  - A key-string comes as Windows-1252 bytes (the engine's tables) or as
//    UTF-8 (the command line, layouts of one's own), which carries any
//    Unicode scalar value, beyond the Basic Multilingual Plane included.
//    Either way a character is its Unicode code point.
//  - Refused, with the 1-based character position and a reason: a byte that
//    Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D), bytes that
//    are not UTF-8 or encode a surrogate (in UTF-8), "{" with no
//    "}" after it, an unknown key name, "(" not after a prefix, ")" that
//    closes no group, a bare "}" "[" "]" or "~", and a group never closed
//    (at its "("). A refused key-string yields no actions at all.
#pragma once

#include "engine/interfaces.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

enum class Modifier { Shift, Ctrl, Alt };

enum class NamedKey {
    BS, TAB, ENTER, ESC, INSERT, DEL, HOME, END, PGUP, PGDN,
    LEFT, UP, RIGHT, DOWN,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16,
    HELP, NUMLOCK, SCROLLLOCK, PRTSC, CLEAR,
};

struct KeyAction {
    enum class Kind {
        ModifierDown,  // modifier goes down
        ModifierUp,    // modifier comes up
        PressKey,      // named key pressed and released
        TypeChar,      // one character typed (any Shift it needs is the backend's)
    };
    Kind kind;
    Modifier modifier = Modifier::Shift;  // ModifierDown, ModifierUp
    NamedKey key = NamedKey::BS;          // PressKey
    char32_t character = 0;               // TypeChar: a Unicode scalar value

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

using KeyActions = std::vector<KeyAction>;

// Why a key-string was refused: the 1-based character position and a reason
// in plain words (UTF-8 text; it quotes only the faulty part).
struct KeyStringError {
    std::size_t position;
    std::string reason;
};

struct ReadResult {
    KeyActions actions;                 // empty when refused
    std::optional<KeyStringError> error;
    bool ok() const { return !error.has_value(); }
};

// A key-string of Windows-1252 bytes.
ReadResult ReadKeyString(std::string_view cp1252);
// A key-string in UTF-8.
ReadResult ReadUnicodeKeyString(std::string_view utf8);

// The control characters a key-string may hold as characters, which every
// backend types as their keys: tab, line feed and carriage return (Enter),
// backspace, escape and delete. Any other C0 or C1 control character
// stands for no key.
bool IsControlTypedAsKey(char32_t c);
bool IsControlCharacter(char32_t c);

// "BS", "F10", "SCROLLLOCK"...: the name as written between the braces.
std::string_view NamedKeyName(NamedKey key);
std::string_view ModifierName(Modifier modifier);  // "Shift", "Ctrl", "Alt"

// A typing backend: performs already-read actions. A KeyStringTyper reads
// the key-string and hands the actions over; a refused key-string types
// nothing.
// Thrown by a sink that cannot type one key-string (a character with no
// key anywhere, no place to bind it), with one line saying which and why.
// The sink still works for the next one; any other exception means the
// sink itself has failed.
class KeyStringNotTyped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeyActionSink {
public:
    virtual ~KeyActionSink() = default;
    virtual void Perform(const KeyActions& actions) = 0;
    // Called now and then by a long-running owner while nothing is typed,
    // so a backend can give back what it borrowed for typing (X keycodes).
    virtual void WhileIdle() {}
    // True while the backend holds something borrowed that WhileIdle will
    // give back: the owner need not call WhileIdle otherwise.
    virtual bool Lending() const { return false; }
};

class KeyStringTyper : public KeyTyper {
public:
    explicit KeyStringTyper(KeyActionSink& sink) : sink_(sink) {}
    void TypeKeyString(const Cp1252String& keyString) override;
    void TypeUnicodeKeyString(std::string_view utf8) override;

private:
    void Perform(const ReadResult& read);
    KeyActionSink& sink_;
};

}  // namespace drev
