// What the X11 typing backend knows about the server's keyboard: the core
// keymap it reads and changes, and the pool of spare keycodes it lends to
// characters that the layout lacks.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace drev {

// Where a keysym sits: the keycode and the Shift level (0 plain, 1 Shift).
struct KeyPlace {
    KeyCode keycode;
    int level;
};

// A copy of the server's core keyboard mapping, kept in step with the
// changes this program makes so that typing needs no round trip.
class CoreKeymap {
public:
    // Reads the whole mapping; false when the server refuses.
    bool Load(Display* display);

    int MinKeycode() const { return minKeycode_; }
    int MaxKeycode() const { return maxKeycode_; }
    int Width() const { return width_; }

    // The keysyms of one keycode, Width() of them.
    const KeySym* Row(int keycode) const;
    std::vector<KeySym> RowCopy(int keycode) const;
    void SetRow(int keycode, const std::vector<KeySym>& row);

    // The keycodes that carry no keysym at all and are no modifier.
    std::vector<int> EmptyKeycodes(Display* display) const;

    // The first keycode that gives `keysym` in keyboard group `group` (0 or
    // 1; others read as 0), on the plain level if any key has it there.
    std::optional<KeyPlace> Find(KeySym keysym, int group) const;

    // True when Caps Lock picks the other level of this key: its two levels
    // are the lower and upper case of one letter.
    bool IsCasePair(int keycode, int group) const;

private:
    KeySym At(int keycode, int group, int level) const;

    int minKeycode_ = 0;
    int maxKeycode_ = -1;
    int width_ = 0;
    std::vector<KeySym> syms_;
};

// Spare keycodes lent out for bindings, the least recently used one taken
// back when all are lent. Knows nothing of X: the owner writes the keymap.
class SpareKeycodePool {
public:
    explicit SpareKeycodePool(std::vector<int> keycodes = {});

    struct Lease {
        int keycode;
        bool needsBinding;  // false: the keycode already carries the binding
    };

    // The keycode for `binding` (any number naming what is bound), marked as
    // just used. nullopt when the pool has no keycodes at all.
    std::optional<Lease> Lend(unsigned long binding);

    // Ends every binding; returns the keycodes that were bound.
    std::vector<int> TakeBackAll();

    // Ends the binding on one keycode (someone else changed it).
    void Forget(int keycode);

    bool Contains(int keycode) const;
    bool AnyBound() const;

private:
    struct Slot {
        int keycode;
        std::optional<unsigned long> binding;
        std::uint64_t lastUse = 0;
    };
    std::vector<Slot> slots_;
    std::uint64_t useCounter_ = 0;
};

}  // namespace drev
