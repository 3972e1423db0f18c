/*
 * Turns input events back into the text and shortcuts a session would get from them. Feed passes
 * presses and releases to Key, which looks the key up in the xkbcommon state, sends a non-modifier
 * press to Desktop or Console, and only then updates that state. What those two do not take
 * themselves goes to Plain, which sorts it into shortcut or text. Held modifiers, a half-entered
 * code and a pending dead key stay in the members, so events must be fed in the order written but
 * may be split over several calls.
 */
#include "tests/typer/usupport/session_decoder.h"

#include "platform/typer/uinput/uinput_layout.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace drev::testing {
namespace {

// XKB keycodes are the kernel's key codes plus 8: KEY_A is 30, its keycode 38.
constexpr unsigned EvdevOffset = 8;

// The position is the digit; the kernel's keypad codes do not run in the order of the digits.
constexpr std::array<int, 10> KeypadDigits = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                                              KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};

bool IsModifierKeysym(std::uint32_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock);
}

// Going through the character lets keypad digits count too: KP_7 gives 7, and both c and C give
// 12.
int HexValue(std::uint32_t keysym) {
    const std::uint32_t c = xkb_keysym_to_utf32(keysym);
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// A code point without a keysym adds nothing, as the conversion then returns no bytes.
void AppendUtf8(std::string& text, char32_t c) {
    char utf8[8];
    if (xkb_keysym_to_utf8(xkb_utf32_to_keysym(c), utf8, sizeof utf8) > 0) text += utf8;
}

std::string KeysymName(std::uint32_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

}  // namespace

SessionDecoder::SessionDecoder(const SessionKeyboard& keyboard, const std::string& composeLocale)
    : console_(keyboard.textConsole) {
    const std::shared_ptr<xkb_keymap> keymap = CompileSessionKeymap(keyboard);
    // Thrown before any raw handle is taken, because the destructor does not run for a constructor
    // that throws.
    if (!keymap) throw std::runtime_error("the test cannot compile the layout " + keyboard.LayoutNames());
    // A reference of our own keeps the keymap alive after the local shared_ptr is gone.
    keymap_ = xkb_keymap_ref(keymap.get());
    state_ = xkb_state_new(keymap_);
    xkb_state_update_mask(state_, 0, 0, 0, 0, 0, static_cast<xkb_layout_index_t>(keyboard.activeLayout));
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The console gets no Compose table. Without one, also when the locale has none, compose_
    // stays null and Desktop skips composing.
    if (!console_) {
        if (xkb_compose_table* table =
                xkb_compose_table_new_from_locale(context, composeLocale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS)) {
            compose_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
            xkb_compose_table_unref(table);
        }
    }
    xkb_context_unref(context);
}

SessionDecoder::~SessionDecoder() {
    if (compose_ != nullptr) xkb_compose_state_unref(compose_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
}

void SessionDecoder::Feed(const input_event* events, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const input_event& event = events[i];
        if (event.type == EV_SYN && event.code == SYN_DROPPED) dropped_ = true;
        // Value 2 is autorepeat; counting it as a release would upset keysDown_ and the modifier
        // state.
        if (event.type == EV_KEY && event.value != 2) Key(event.code, event.value == 1);
    }
}

void SessionDecoder::Key(int code, bool down) {
    const unsigned keycode = static_cast<unsigned>(code) + EvdevOffset;
    // Looked up before the update at the end, so a press sees only the modifiers held before it,
    // and a modifier going up still counts as held.
    const std::uint32_t keysym = xkb_state_key_get_one_sym(state_, keycode);
    const auto active = [&](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    const bool ctrl = active(XKB_MOD_NAME_CTRL), shift = active(XKB_MOD_NAME_SHIFT), alt = active(XKB_MOD_NAME_ALT);
    keysDown_ += down ? 1 : -1;
    // A modifier pressed and released alone is a tap (Alt alone opens menus).
    if (IsModifierKeysym(keysym)) {
        // The latest modifier replaces an earlier one: Ctrl down, Shift down, Shift up, Ctrl up is
        // a tap of Shift alone.
        if (down) loneModifier_ = keysym;
        else if (loneModifier_ == keysym) shortcuts_.push_back("tap " + KeysymName(keysym));
    } else if (down) {
        loneModifier_ = 0;
    }
    if (down && !IsModifierKeysym(keysym)) {
        keysyms_.push_back(keysym);
        if (console_) Console(keysym, code, ctrl, alt);
        else Desktop(keysym, keycode, ctrl, shift, alt);
    } else if (!down && inHex_ &&
               (keysym == XKB_KEY_Control_L || keysym == XKB_KEY_Control_R || keysym == XKB_KEY_Shift_L ||
                keysym == XKB_KEY_Shift_R)) {
        // GTK: letting go of Ctrl or Shift ends the input once a digit is in.
        if (!hexDigits_.empty()) EndHex(true);
        else modifiersDropped_ = true;
    } else if (!down && altCode_ && (keysym == XKB_KEY_Alt_L || keysym == XKB_KEY_Meta_L)) {
        // altCode_ is set only by a keypad digit, so Alt released without one enters nothing.
        Commit(consoleCode_);
        altCode_ = false;
        consoleCode_ = 0;
    }
    xkb_state_update_key(state_, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
}

void SessionDecoder::Desktop(std::uint32_t keysym, unsigned keycode, bool ctrl, bool shift, bool alt) {
    // Shift is held, so the keysym is the capital U. From here every non-modifier press belongs to
    // the hexadecimal input until EndHex.
    if (!inHex_ && ctrl && shift && keysym == XKB_KEY_U) {
        inHex_ = true;
        modifiersDropped_ = false;
        hexDigits_.clear();
        return;
    }
    if (inHex_) {
        const int digit = HexDigit(keysym, keycode);
        const bool end = keysym == XKB_KEY_space || keysym == XKB_KEY_KP_Space || keysym == XKB_KEY_Return ||
                         keysym == XKB_KEY_ISO_Enter || keysym == XKB_KEY_KP_Enter;
        // Six digits reach the highest code point, 10FFFF; a seventh is dropped.
        if (digit >= 0 && hexDigits_.size() < 6) hexDigits_.push_back(digit);
        else if (end && (modifiersDropped_ || (ctrl && shift))) EndHex(!hexDigits_.empty());
        return;  // anything else GTK refuses with a beep
    }
    if (compose_ != nullptr && xkb_compose_state_feed(compose_, keysym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
        case XKB_COMPOSE_COMPOSING: return;
        case XKB_COMPOSE_COMPOSED: {
            char utf8[32];
            xkb_compose_state_get_utf8(compose_, utf8, sizeof utf8);
            text_ += utf8;
            xkb_compose_state_reset(compose_);
            return;
        }
        // The key that breaks a sequence is swallowed with it, so neither gives text.
        case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(compose_); return;
        case XKB_COMPOSE_NOTHING: break;
        }
    }
    Plain(keysym, keycode, ctrl, alt);
}

void SessionDecoder::Console(std::uint32_t keysym, int code, bool ctrl, bool alt) {
    const auto digit = std::find(KeypadDigits.begin(), KeypadDigits.end(), code);
    // Matched by key code, not keysym, so Num Lock makes no difference. Digits 2, 5, 2 build 2,
    // 25, 252, which is ü.
    if (alt && digit != KeypadDigits.end()) {
        altCode_ = true;
        consoleCode_ = consoleCode_ * 10 + static_cast<unsigned>(digit - KeypadDigits.begin());
        return;
    }
    Plain(keysym, static_cast<unsigned>(code) + EvdevOffset, ctrl, alt);
}

void SessionDecoder::Plain(std::uint32_t keysym, unsigned keycode, bool ctrl, bool alt) {
    // A modifier the key used to choose its level is consumed and makes no shortcut.
    const auto consumed = [&](const char* name) {
        return xkb_state_mod_index_is_consumed(state_, keycode, xkb_keymap_mod_get_index(keymap_, name)) > 0;
    };
    const bool withCtrl = ctrl && !consumed(XKB_MOD_NAME_CTRL);
    const bool withAlt = alt && !consumed(XKB_MOD_NAME_ALT);
    if (withCtrl || withAlt) {
        // Shift shows only in the keysym's name: Ctrl+Shift+C is recorded as "Ctrl+C".
        shortcuts_.push_back(std::string(withCtrl ? "Ctrl+" : "") + (withAlt ? "Alt+" : "") + KeysymName(keysym));
        return;
    }
    // Return, Tab, BackSpace and Delete map to control characters and leave no text; they are seen
    // in Keysyms() alone.
    if (const char32_t c = xkb_keysym_to_utf32(keysym); c >= 0x20 && c != 0x7F) AppendUtf8(text_, c);
}

// GTK's reading: the keysym if it is a digit, else the first digit among
// every group and level of the key.
int SessionDecoder::HexDigit(std::uint32_t keysym, unsigned keycode) const {
    if (const int value = HexValue(keysym); value >= 0) return value;
    // Groups and levels are tried in ascending order: a key with ф in the first group and a in the
    // second reads as 10.
    for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts_for_key(keymap_, keycode); ++layout)
        for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap_, keycode, layout); ++level) {
            const xkb_keysym_t* syms = nullptr;
            // Levels with no keysym or several are passed over, so syms[0] is read only when it is
            // the sole one.
            if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, level, &syms) == 1)
                if (const int value = HexValue(syms[0]); value >= 0) return value;
        }
    return -1;
}

void SessionDecoder::EndHex(bool commit) {
    if (commit) {
        char32_t codePoint = 0;
        // Digits 0, 0, F, C give 15 * 16 + 12 = 252, which is ü.
        for (int digit : hexDigits_) codePoint = codePoint * 16 + static_cast<char32_t>(digit);
        Commit(codePoint);
    }
    inHex_ = false;
    hexDigits_.clear();
}

void SessionDecoder::Commit(char32_t codePoint) { AppendUtf8(text_, codePoint); }

}  // namespace drev::testing
