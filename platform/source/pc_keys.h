// The PC keys that the keyboard sources take, by physical position: the six
// chord keys and the keys that can be chosen as the toggle key. Positions
// are Linux input event codes (the KEY_ names of <linux/input-event-codes.h>),
// the same on every layout; an X server with evdev keycodes and Qt's xcb and
// wayland scan codes give them plus 8.
#pragma once

#include "engine/interfaces.h"

#include <linux/input-event-codes.h>

#include <array>
#include <optional>
#include <string_view>

namespace drev {

struct PcChordKey {
    int chordKey;        // 1 (A) to 6 (F)
    unsigned evdevCode;  // the key's position
    char letter;         // its letter on a US layout (also its Qt::Key)
};

inline constexpr std::array PcChordKeys{
    PcChordKey{1, KEY_F, 'F'},
    PcChordKey{2, KEY_D, 'D'},
    PcChordKey{3, KEY_S, 'S'},
    PcChordKey{4, KEY_J, 'J'},
    PcChordKey{5, KEY_K, 'K'},
    PcChordKey{6, KEY_L, 'L'},
};

// The table above in words, for messages and the help.
inline constexpr std::string_view PcChordKeysText = "F D S = A B C, J K L = D E F";

// The chord key 1 to 6 at this position, or 0.
constexpr int ChordKeyAt(unsigned evdevCode) {
    for (const PcChordKey& key : PcChordKeys)
        if (key.evdevCode == evdevCode) return key.chordKey;
    return 0;
}

// The keys of a Braille keyboard beside the six dots, as the PC keyboard
// has them: taken only while the engine reads them (Braille mode with a
// chosen table).
struct PcBrailleKey {
    BrailleKey key;
    unsigned evdevCode;
    int qtKey;
};

inline constexpr std::array PcBrailleKeys{
    PcBrailleKey{BrailleKey::Space, KEY_SPACE, 0x20},
    PcBrailleKey{BrailleKey::Backspace, KEY_BACKSPACE, 0x01000003},
    PcBrailleKey{BrailleKey::Enter, KEY_ENTER, 0x01000004},
    PcBrailleKey{BrailleKey::Enter, KEY_KPENTER, 0x01000005},
};

constexpr std::optional<BrailleKey> BrailleKeyAt(unsigned evdevCode) {
    for (const PcBrailleKey& key : PcBrailleKeys)
        if (key.evdevCode == evdevCode) return key.key;
    return std::nullopt;
}

// A key that suspends and resumes chord mode: keys with no everyday use in
// text, so that taking one away costs nothing.
struct ToggleKey {
    std::string_view name;   // as written after --toggle-key
    std::string_view shown;  // in the start-up line
    unsigned evdevCode;
    int qtKey;               // its Qt::Key, where there is no scan code
    friend bool operator==(const ToggleKey& a, const ToggleKey& b) { return a.name == b.name; }
};

inline constexpr std::array ToggleKeys{
    ToggleKey{"scrolllock", "Scroll Lock", KEY_SCROLLLOCK, 0x01000026},
    ToggleKey{"pause", "Pause", KEY_PAUSE, 0x01000008},
    ToggleKey{"prtsc", "Print Screen", KEY_SYSRQ, 0x01000009},
    ToggleKey{"insert", "Insert", KEY_INSERT, 0x01000006},
    ToggleKey{"menu", "Menu", KEY_COMPOSE, 0x01000055},
    ToggleKey{"f1", "F1", KEY_F1, 0x01000030},
    ToggleKey{"f2", "F2", KEY_F2, 0x01000031},
    ToggleKey{"f3", "F3", KEY_F3, 0x01000032},
    ToggleKey{"f4", "F4", KEY_F4, 0x01000033},
    ToggleKey{"f5", "F5", KEY_F5, 0x01000034},
    ToggleKey{"f6", "F6", KEY_F6, 0x01000035},
    ToggleKey{"f7", "F7", KEY_F7, 0x01000036},
    ToggleKey{"f8", "F8", KEY_F8, 0x01000037},
    ToggleKey{"f9", "F9", KEY_F9, 0x01000038},
    ToggleKey{"f10", "F10", KEY_F10, 0x01000039},
    ToggleKey{"f11", "F11", KEY_F11, 0x0100003a},
    ToggleKey{"f12", "F12", KEY_F12, 0x0100003b},
};

inline constexpr ToggleKey DefaultToggleKey = ToggleKeys[0];

inline constexpr std::string_view ToggleKeyValues = "scrolllock, pause, prtsc, insert, menu, f1 to f12";

// A toggle key by its name, in any case ("ScrollLock", "F12"); nothing for
// any other name.
std::optional<ToggleKey> FindToggleKey(std::string_view name);


}  // namespace drev
