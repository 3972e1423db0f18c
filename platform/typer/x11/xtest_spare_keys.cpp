#include "platform/typer/x11/xtest_spare_keys.h"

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

std::vector<int> LendableKeysInUse(Display* display) {
    std::vector<int> keycodes;
    std::unique_ptr<XkbDescRec, DescDeleter> xkb(
        XkbGetMap(display, XkbKeySymsMask | XkbKeyActionsMask | XkbModifierMapMask, XkbUseCoreKbd));
    if (!xkb || !xkb->map) return keycodes;
    // The vendor keysyms, but for the server's own (XF86Switch_VT_1,
    // XF86Ungrab...), which act on their own.
    const auto vendor = [](KeySym keysym) {
        return keysym >= 0x10080000 && keysym <= 0x1008FFFF && (keysym & 0xFFFFFF00) != 0x1008FE00;
    };
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        if (XkbKeyNumGroups(xkb.get(), keycode) != 1 || XkbKeyHasActions(xkb.get(), keycode) ||
            (xkb->map->modmap && xkb->map->modmap[keycode] != 0))
            continue;
        const KeySym* syms = XkbKeySymsPtr(xkb.get(), keycode);
        const int count = XkbKeyNumSyms(xkb.get(), keycode);
        const bool any = std::any_of(syms, syms + count, [](KeySym s) { return s != NoSymbol; });
        if (any && std::all_of(syms, syms + count, [&](KeySym s) { return s == NoSymbol || vendor(s); }))
            keycodes.push_back(keycode);
    }
    return keycodes;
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
        const int kept = std::clamp(row.keptGroups, 0, XkbNumKbdGroups);
        if (kept > XkbKeyNumGroups(xkb.get(), row.keycode)) continue;  // not the key that was lent
        const int groups = std::max(kept, std::min<int>(static_cast<int>(row.groups.size()), XkbNumKbdGroups));
        const int levels = groups > kept ? static_cast<int>(row.groups.front().size()) : 0;
        const int type = levels == 4 ? fourLevel : XkbTwoLevelIndex;
        if (groups > kept && (type < 0 || (levels != 2 && levels != 4))) continue;
        // The kept groups' own types and keysyms, put back after the resize;
        // while groups are lent, the layouts' further groups repeat them.
        const int shown = groups > kept ? std::clamp(row.ownGroupsUpTo, kept, groups) : kept;
        int types[XkbNumKbdGroups] = {type, type, type, type};
        std::vector<std::vector<KeySym>> keptSyms;
        for (int g = 0; g < shown; ++g) {
            const int own = kept > 0 ? g % kept : g;
            types[g] = xkb->map->key_sym_map[row.keycode].kt_index[own];
            const int width = XkbKeyGroupsWidth(xkb.get(), row.keycode);
            const KeySym* syms = XkbKeySymsPtr(xkb.get(), row.keycode) + own * width;
            keptSyms.emplace_back(syms, syms + xkb->map->types[types[g]].num_levels);
        }
        if (XkbChangeTypesOfKey(xkb.get(), row.keycode, groups, groups > 0 ? (1u << groups) - 1 : XkbAllGroupsMask, types, nullptr) != Success)
            continue;
        if (groups > 0) {
            const int width = std::max<int>(levels, XkbKeyGroupsWidth(xkb.get(), row.keycode));
            KeySym* syms = XkbResizeKeySyms(xkb.get(), row.keycode, groups * width);
            if (!syms) continue;
            xkb->map->key_sym_map[row.keycode].width = static_cast<unsigned char>(width);
            std::fill(syms, syms + groups * width, NoSymbol);
            for (int g = 0; g < shown; ++g)
                std::copy(EntryAt(keptSyms, g).begin(), EntryAt(keptSyms, g).end(), syms + g * width);
            for (int g = shown; g < groups; ++g)
                for (int l = 0; l < levels; ++l) syms[g * width + l] = EntryAt(EntryAt(row.groups, g), l);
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
