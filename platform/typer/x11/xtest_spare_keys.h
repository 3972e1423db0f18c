// Writes the spare keycodes the X11 typing backend lends into the server's
// XKB keymap, and reads what they carry.
//
// A lent keycode gets one group for each group up to the last one its
// places use, every group of one key type: FOUR_LEVEL (Shift and the
// level-three modifier) where the keymap has it and the layout has a
// level-three key, else TWO_LEVEL. The keys are written through XKB, not
// the core protocol: only XKB counts the keyboard's groups again, and a
// keyboard left with more groups than its layout would switch through
// empty groups.
#pragma once

#include "engine/numbered_table.h"

#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace drev {

struct SpareKeyRow {
    int keycode = 0;
    // Per group, the keysyms of its levels (NoSymbol where free); no
    // group at all empties the keycode. X numbers groups and levels with
    // ints: read them with EntryAt.
    std::vector<std::vector<unsigned long>> groups;
    // The first groups of a key in use that lends its further ones: they
    // stay as they are (whatever `groups` holds for them), and no group
    // after them gives the key back as it was.
    int keptGroups = 0;
    // While such a key lends groups, the groups up to this one show its
    // own first group again: on a keymap of several layouts the key gives
    // its own symbol in each layout's group, and only the groups after the
    // layouts' carry characters. Given back, the key has its own groups
    // only.
    int ownGroupsUpTo = 0;
};

// Keys in use that may lend their further groups while the keymap has
// fewer than four layouts: keys of one group that carry only vendor
// keysyms (media and launch keys, XF86AudioMute...), no action and no
// modifier. Their own group stays, and shows in every layout's group
// (`ownGroupsUpTo`), so they keep working whatever layout is in effect.
std::vector<int> LendableKeysInUse(Display* display);

// 4 when the server's keymap has a four-level type chosen by Shift and
// `levelThreeModifier`, else 2.
int SpareKeyLevels(Display* display, unsigned levelThreeModifier);

// What the keycodes carry now, group by group.
std::vector<SpareKeyRow> ReadSpareKeys(Display* display, const std::vector<int>& keycodes);

// Writes every row in one request over the keycodes from the first row's
// to the last one's. The caller holds a ServerGrab (xtest_lent_record.h),
// so that no other client's change to a key in between is written over. Rows of 4 levels need
// SpareKeyLevels() == 4. Returns the keycode range the server's notice
// names (first, count), or {0, 0} when nothing was written.
std::pair<int, int> WriteSpareKeys(Display* display, const std::vector<SpareKeyRow>& rows,
                                   unsigned levelThreeModifier);

}  // namespace drev
