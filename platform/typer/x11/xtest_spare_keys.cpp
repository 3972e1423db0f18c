#include "xtest_spare_keys.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <memory>

namespace drev {
namespace {

struct DescDeleter {
    void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

// The type whose levels are: none, Shift, the level-three modifier, both.
int FourLevelType(XkbDescPtr xkb, unsigned levelThree) {
    if (levelThree == 0 || !xkb->map) return -1;
    const unsigned wanted[4] = {0, ShiftMask, levelThree, ShiftMask | levelThree};
    for (int i = 0; i < xkb->map->num_types; ++i) {
        const XkbKeyTypeRec& type = xkb->map->types[i];
        if (type.num_levels != 4 || type.mods.mask != (ShiftMask | levelThree)) continue;
        bool matches = true;
        for (int level = 1; level < 4 && matches; ++level) {
            matches = std::any_of(type.map, type.map + type.map_count, [&](const XkbKTMapEntryRec& entry) {
                return entry.active && entry.mods.mask == wanted[level] && entry.level == level;
            });
        }
        if (matches) return i;
    }
    return -1;
}

}  // namespace

int SpareKeyLevels(Display* display, unsigned levelThreeModifier) {
    std::unique_ptr<XkbDescRec, DescDeleter> xkb(XkbGetMap(display, XkbKeyTypesMask, XkbUseCoreKbd));
    return xkb && FourLevelType(xkb.get(), levelThreeModifier) >= 0 ? 4 : 2;
}

std::vector<SpareKeyRow> ReadSpareKeys(Display* display, const std::vector<int>& keycodes) {
    std::vector<SpareKeyRow> rows;
    std::unique_ptr<XkbDescRec, DescDeleter> xkb(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
    if (!xkb || !xkb->map) return rows;
    for (const int keycode : keycodes) {
        if (keycode < xkb->min_key_code || keycode > xkb->max_key_code) continue;
        SpareKeyRow row{keycode, {}};
        const int width = XkbKeyGroupsWidth(xkb.get(), keycode);
        const KeySym* syms = XkbKeySymsPtr(xkb.get(), keycode);
        for (int g = 0; g < XkbKeyNumGroups(xkb.get(), keycode); ++g)
            row.groups.emplace_back(syms + g * width, syms + (g + 1) * width);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::pair<int, int> WriteSpareKeys(Display* display, const std::vector<SpareKeyRow>& rows,
                                   unsigned levelThreeModifier) {
    if (rows.empty()) return {0, 0};
    // With the actions too: changing a key's types resizes its actions,
    // which the server gives every key with keysyms.
    std::unique_ptr<XkbDescRec, DescDeleter> xkb(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask, XkbUseCoreKbd));
    if (!xkb || !xkb->server) return {0, 0};
    const int fourLevel = FourLevelType(xkb.get(), levelThreeModifier);
    int first = xkb->max_key_code, last = xkb->min_key_code;
    for (const SpareKeyRow& row : rows) {
        if (row.keycode < xkb->min_key_code || row.keycode > xkb->max_key_code) continue;
        const int groups = std::min<int>(static_cast<int>(row.groups.size()), XkbNumKbdGroups);
        const int levels = groups > 0 ? static_cast<int>(row.groups.front().size()) : 0;
        const int type = levels == 4 ? fourLevel : XkbTwoLevelIndex;
        if (groups > 0 && (type < 0 || (levels != 2 && levels != 4))) continue;
        int types[XkbNumKbdGroups] = {type, type, type, type};
        if (XkbChangeTypesOfKey(xkb.get(), row.keycode, groups, groups > 0 ? (1u << groups) - 1 : XkbAllGroupsMask, types, nullptr) != Success)
            continue;
        if (groups > 0) {
            KeySym* syms = XkbResizeKeySyms(xkb.get(), row.keycode, groups * levels);
            if (!syms) continue;
            for (int g = 0; g < groups; ++g)
                for (int l = 0; l < levels; ++l) syms[g * levels + l] = row.groups[g][l];
        }
        first = std::min(first, row.keycode);
        last = std::max(last, row.keycode);
    }
    if (first > last) return {0, 0};
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = static_cast<KeyCode>(first);
    changes.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(display, xkb.get(), &changes);
    return {first, last - first + 1};
}

}  // namespace drev
