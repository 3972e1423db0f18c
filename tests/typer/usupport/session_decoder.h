// Reads a virtual keyboard's events as the session would, to check what
// arrives: the compositor's xkbcommon state with the session's keymap and
// locked group, then the application's input handling:
//  - desktop: dead keys through the locale's Compose table, and GTK's
//    Unicode input (Ctrl+Shift+U, hexadecimal digits read from any group
//    and level of the key, ended by a space; releasing Ctrl or Shift ends
//    it early once a digit is in);
//  - text console: Alt held over decimal digits on the keypad enters that
//    code point when Alt goes up; Ctrl+letter is a control character.
// Key presses with Ctrl or Alt that the key does not use for its level are
// shortcuts, not text; so is a modifier pressed and released alone (a tap).
#pragma once

#include "platform/typer/layout/session_keyboard.h"

#include <linux/input.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xkb_keymap;
struct xkb_state;
struct xkb_compose_state;

namespace drev::testing {

class SessionDecoder {
public:
    // The session's layouts, locked to keyboard.activeLayout; the console
    // when keyboard.textConsole.
    explicit SessionDecoder(const SessionKeyboard& keyboard, const std::string& composeLocale = "C");
    ~SessionDecoder();
    SessionDecoder(const SessionDecoder&) = delete;
    SessionDecoder& operator=(const SessionDecoder&) = delete;

    void Feed(const input_event* events, std::size_t count);

    const std::string& Text() const { return text_; }                     // UTF-8
    const std::vector<std::uint32_t>& Keysyms() const { return keysyms_; } // of every non-modifier press
    const std::vector<std::string>& Shortcuts() const { return shortcuts_; }  // "Ctrl+u", "tap Alt_L"
    bool Dropped() const { return dropped_; }
    int KeysDown() const { return keysDown_; }

private:
    void Key(int code, bool down);
    void Desktop(std::uint32_t keysym, unsigned keycode, bool ctrl, bool shift, bool alt);
    void Console(std::uint32_t keysym, int code, bool ctrl, bool alt);
    void Plain(std::uint32_t keysym, unsigned keycode, bool ctrl, bool alt);
    int HexDigit(std::uint32_t keysym, unsigned keycode) const;
    void EndHex(bool commit);
    void Commit(char32_t codePoint);

    bool console_;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    std::string text_;
    std::vector<std::uint32_t> keysyms_;
    std::vector<std::string> shortcuts_;
    bool dropped_ = false;
    int keysDown_ = 0;
    std::uint32_t loneModifier_ = 0;  // pressed with no other key since
    // GTK's Unicode input
    bool inHex_ = false;
    bool modifiersDropped_ = false;
    std::vector<int> hexDigits_;
    // the console's Alt and keypad
    bool altCode_ = false;
    unsigned consoleCode_ = 0;
};

}  // namespace drev::testing
