// Which keys count as held modifiers for the keyboard sources: with one of
// them down, the six chord keys type their letters (Ctrl+F still finds).
// Shift, Ctrl, Alt, AltGr, Super and a held group switch are; Caps Lock,
// Num Lock and other locks are not (a chord is typed with Caps Lock on).
// Taken from the session's keymap, so that a remapped key counts as what it
// does there: with ctrl:nocaps or caps:ctrl_modifier the Caps key is a
// Ctrl, with ctrl:swapcaps the left Ctrl key is Caps Lock.
#pragma once

#include <linux/input-event-codes.h>

#include <bitset>
#include <vector>

struct xkb_keymap;

namespace drev {

class ModifierKeys {
public:
    // A PC keyboard's usual ones: both Shift, Ctrl, Alt and Super keys.
    static ModifierKeys Standard();
    // The keys that, pressed alone on the keymap, set a modifier or group
    // for as long as they are held.
    static ModifierKeys FromKeymap(xkb_keymap* keymap);

    bool IsModifier(unsigned evdevCode) const { return evdevCode < KEY_CNT && modifiers_[evdevCode]; }
    // Those keys, in code order.
    const std::vector<unsigned>& Codes() const { return codes_; }

private:
    void Add(unsigned evdevCode);

    std::bitset<KEY_CNT> modifiers_;
    std::vector<unsigned> codes_;
};

}  // namespace drev
