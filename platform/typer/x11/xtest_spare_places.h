// Where the X11 typing backend puts the characters the keymap lacks.
//
// Every spare keycode offers four groups of two or four levels (four where
// the layout has a level-three key, AltGr). A character with a small and a
// capital letter takes two levels of one group, so that Shift gives the
// capital as on any key; any other character takes one level. One spare
// keycode thus carries up to sixteen characters, and the typer can bind
// many of them in one keymap write.
//
// A place bound to one character gets another only once the clients that
// read its last use late have read it (a client translates a key with the
// keymap it holds when it reads the event). When every place is in use,
// the least recently used is taken back. Knows nothing of X: the owner
// writes the keymap.
#pragma once

#include "engine/numbered_table.h"

#include <chrono>
#include <optional>
#include <vector>

namespace drev {

// What one character binds: its small and capital keysyms, or one keysym
// (upper 0) where it has no case or takes one level. A plain binding must
// arrive with no modifier the typer adds (a named key such as F13, or a
// character under the key-string's own Ctrl): it goes on the first level,
// or the first two for a pair.
struct SpareBinding {
    unsigned long lower = 0;
    unsigned long upper = 0;
    bool plain = false;

    bool Paired() const { return upper != 0; }
    friend bool operator==(const SpareBinding&, const SpareBinding&) = default;
};

struct SparePlace {
    int keycode = 0;
    int group = 0;  // 0..3
    int level = 0;  // the first level taken: 0..3 (a pair takes this one and the next)
    friend bool operator==(const SparePlace&, const SparePlace&) = default;
};

class SparePlacePool {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kGroups = 4;
    static constexpr int kLevels = 4;  // at most, per group
    template <typename T>
    using ByPlace = NumberedTable<NumberedTable<T, 0, kLevels - 1>, 0, kGroups - 1>;  // [group][level]

    // `levels`: 2 or 4 per group. Places are filled from `firstGroup` on
    // (the group in effect, so that typing needs no group switch), level
    // by level (the first needs no modifier), keycode by keycode. A
    // keycode listed twice is taken once.
    explicit SparePlacePool(std::vector<int> keycodes = {}, int levels = 2, int firstGroup = 0,
                            std::chrono::milliseconds reuseAfter = std::chrono::milliseconds(1000));

    struct Lease {
        SparePlace place;
        bool needsBinding;           // false: the place carries the binding already
        Clock::time_point usableAt;  // the owner waits until then before binding
    };

    // The place of a binding already made, marked as used at `now`.
    std::optional<SparePlace> Find(const SpareBinding& binding, Clock::time_point now = Clock::now());
    // The place for `binding`: its own, a free one, else the least recently
    // used one (the bindings there are forgotten). nullopt when the pool
    // has no keycode to lend, or, with `onlyUsableNow`, none to lend now.
    // Places used at or after `keepUsedFrom` are not taken back: a batch
    // of bindings made for one keymap write keeps each other.
    std::optional<Lease> Lend(const SpareBinding& binding, Clock::time_point now = Clock::now(),
                              bool onlyUsableNow = false, Clock::time_point keepUsedFrom = Clock::time_point::max());

    struct Bound {
        SparePlace place;
        SpareBinding binding;
    };
    std::vector<Bound> Bindings() const;
    // The bindings on one keycode; and what its rows are to hold: for each
    // group up to the last one used, `levels` keysyms (0 where free).
    std::vector<Bound> BindingsOn(int keycode) const;
    std::vector<std::vector<unsigned long>> GroupsOf(int keycode) const;
    std::vector<int> BoundKeycodes() const;

    // A keycode taken over from another typer with the bindings it
    // carries, last used `now`. Bindings beyond this pool's levels are
    // left out.
    void Adopt(int keycode, const std::vector<Bound>& bindings, Clock::time_point now = Clock::now());

    // Ends every binding; returns the keycodes that carried one.
    std::vector<int> TakeBackAll();

    // After the keymap changed: the pool holds `spare` from now on; of the
    // bindings, those on `stillBound` stay, the others are forgotten.
    void Update(const std::vector<int>& spare, const std::vector<int>& stillBound);

    // Keys in use that keep their first `keptGroups` and show them again
    // up to group `layoutGroups` (one per layout of the keymap), and lend
    // the groups after those: added (or marked, if the pool has them), and
    // their places taken only after every spare keycode's.
    void AddKeysInUse(const std::vector<int>& keycodes, int keptGroups, int layoutGroups);
    // The groups a keycode keeps for itself: 0 for a spare keycode; and
    // the groups that show them (xtest_spare_keys.h, SpareKeyRow).
    int KeptGroups(int keycode) const;
    int OwnGroupsUpTo(int keycode) const;

    // The keycode is another typer's: not lent until it is readmitted.
    void Withdraw(int keycode);
    // Withdrawn keycodes among `empty` may be lent again; false when none is.
    bool Readmit(const std::vector<int>& empty);
    bool AnyWithdrawn() const;
    bool HasFreePlace(const SpareBinding& binding) const;

    bool Contains(int keycode) const;
    bool AnyBound() const;
    int Levels() const { return levels_; }

private:
    struct Cell {
        std::optional<SpareBinding> binding;
        Clock::time_point lastUse{};
    };
    struct Key {
        int keycode;
        bool withdrawn = false;
        int kept = 0;   // groups a key in use keeps for itself
        int shown = 0;  // groups that show them: none of these is lent
        ByPlace<Cell> cells{};
    };
    // Every place a binding of this width may take, in the order of
    // filling; none with a level used at or after `keepUsedFrom`.
    std::vector<SparePlace> Candidates(const SpareBinding& binding,
                                       Clock::time_point keepUsedFrom = Clock::time_point::max()) const;
    Cell& At(const SparePlace& place, int offset = 0);
    const Cell& At(const SparePlace& place, int offset = 0) const;
    Key* KeyOf(int keycode);
    void Forget(Key& key, const SpareBinding& binding);

    std::vector<Key> keys_;
    int levels_;
    int firstGroup_;
    std::chrono::milliseconds reuseAfter_;
};

}  // namespace drev
