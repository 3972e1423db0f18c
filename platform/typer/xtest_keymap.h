// What the X11 typing backend knows about the server's keyboard: the
// server's XKB keymap as a character lookup, the core mapping it changes,
// and the pool of spare keycodes it lends to characters the keymap lacks.
#pragma once

#include "layout_character_map.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_context;

namespace drev {

// Reads the core keyboard's XKB keymap, every group and level, through
// xkbcommon-x11 on the typer's own connection.
class ServerKeymapReader {
public:
    // nullopt and a one-line message when the server cannot be read.
    static std::optional<ServerKeymapReader> Open(Display* display, std::string& error);

    std::optional<LayoutCharacterMap> Read() const;

private:
    ServerKeymapReader() = default;
    std::shared_ptr<xkb_context> context_;
    Display* display_ = nullptr;
    int deviceId_ = 0;
};

// A copy of the server's core keyboard mapping, kept in step with the
// changes this program makes, so that typing needs no round trip.
class CoreKeymap {
public:
    // Reads the whole mapping and the modifier keys; false when the server
    // refuses.
    bool Load(Display* display);

    int MinKeycode() const { return minKeycode_; }
    int MaxKeycode() const { return maxKeycode_; }
    int Width() const { return width_; }

    // The keysyms of one keycode, Width() of them.
    std::vector<KeySym> Row(int keycode) const;
    void SetRow(int keycode, const std::vector<KeySym>& row);

    // The row that binds a character to a spare keycode: its lower and
    // upper case on both levels of the first two groups. A lone keysym
    // would be case-folded by the core protocol (Å would arrive as å).
    std::vector<KeySym> BindingRow(KeySym lower, KeySym upper) const;
    // Whether the keycode still carries that binding: the server may show
    // the row with its keysyms repeated over more columns than were
    // written, but nothing else on it.
    bool CarriesBinding(int keycode, KeySym lower, KeySym upper) const;
    // The row of a spare keycode: nothing.
    std::vector<KeySym> EmptyRow() const;

    bool IsModifier(int keycode) const {
        return keycode >= 0 && keycode <= maxKeycode_ && isModifier_[static_cast<std::size_t>(keycode)];
    }

    // The keycodes that carry no keysym at all and are no modifier.
    std::vector<int> EmptyKeycodes() const;

    // Same keysyms on every keycode and the same modifier keys.
    friend bool operator==(const CoreKeymap&, const CoreKeymap&) = default;

private:
    int minKeycode_ = 0;
    int maxKeycode_ = -1;
    int width_ = 0;
    std::vector<KeySym> syms_;
    std::vector<bool> isModifier_;  // by keycode
};

// Spare keycodes lent out for bindings. When all are lent, the least
// recently used one is taken back, but only once the receiving clients can
// have read its last use. Knows nothing of X: the owner writes the keymap.
class SpareKeycodePool {
public:
    using Clock = std::chrono::steady_clock;

    // `reuseAfter`: how long after its last use a keycode may carry
    // another binding. A keycode listed twice is taken once.
    explicit SpareKeycodePool(std::vector<int> keycodes = {},
                              std::chrono::milliseconds reuseAfter = std::chrono::milliseconds(1000));

    struct Lease {
        int keycode;
        bool needsBinding;           // false: the keycode already carries the binding
        Clock::time_point usableAt;  // the owner waits until then before binding
    };

    // The keycode for `binding` (any number naming what is bound), marked as
    // used at `now`. nullopt when the pool has no keycodes at all.
    std::optional<Lease> Lend(unsigned long binding, Clock::time_point now = Clock::now());

    struct Bound {
        int keycode;
        unsigned long binding;
    };
    // Ends every binding; returns what was bound.
    std::vector<Bound> TakeBackAll();

    // After the keymap changed: the pool holds `spare` from now on; of the
    // bindings, those on `stillBound` stay, the others are forgotten.
    void Update(const std::vector<int>& spare, const std::vector<int>& stillBound);

    // The keycode is another typer's: not lent until it is readmitted, and
    // still no key of the layout.
    void Withdraw(int keycode);
    // Withdrawn keycodes among `empty` may be lent again; false when none is.
    bool Readmit(const std::vector<int>& empty);
    bool AnyWithdrawn() const;

    bool Contains(int keycode) const;
    bool AnyBound() const;
    std::vector<Bound> Bindings() const;

private:
    struct Slot {
        int keycode;
        std::optional<unsigned long> binding;
        Clock::time_point lastUse{};
        bool withdrawn = false;
    };
    std::vector<Slot> slots_;
    std::chrono::milliseconds reuseAfter_;
};

}  // namespace drev
