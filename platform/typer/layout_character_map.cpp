#include "layout_character_map.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <set>

namespace drev {
namespace {

// xkbcommon numbers keys as the X server does: the Linux code plus 8.
constexpr int EvdevOffset = 8;

struct ContextDeleter { void operator()(xkb_context* c) const { xkb_context_unref(c); } };
struct KeymapDeleter { void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); } };

// A candidate for a keysym; the cheapest one wins.
struct Candidate {
    KeyStroke stroke;
    int cost;
};

// X clients (under XWayland too) cannot receive keycodes above 255.
constexpr xkb_keycode_t MaxX11Keycode = 255;

bool GivesLevelThree(xkb_keymap* keymap, xkb_keycode_t key) {
    const xkb_keysym_t* syms = nullptr;
    return key != XKB_KEYCODE_INVALID &&
           xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &syms) == 1 &&
           syms[0] == XKB_KEY_ISO_Level3_Shift;
}

// The right Alt key when it is AltGr, as on most keyboards; else any key
// that gives AltGr; 0 if none does.
int LevelThreeKey(xkb_keymap* keymap) {
    if (const xkb_keycode_t rightAlt = xkb_keymap_key_by_name(keymap, "RALT");
        GivesLevelThree(keymap, rightAlt))
        return static_cast<int>(rightAlt) - EvdevOffset;
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), MaxX11Keycode);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key)
        if (key >= EvdevOffset && GivesLevelThree(keymap, key)) return static_cast<int>(key) - EvdevOffset;
    return 0;
}

xkb_keysym_t KeysymOf(char32_t codePoint) {
    // A line feed is the Enter key when typed, not the rare Linefeed keysym.
    if (codePoint == U'\n') return XKB_KEY_Return;
    return xkb_utf32_to_keysym(codePoint);
}

}  // namespace

std::optional<LayoutCharacterMap> LayoutCharacterMap::Load(const std::string& layout,
                                                           const std::string& variant,
                                                           std::string& error) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        error = "xkbcommon could not start (out of memory?)";
        return std::nullopt;
    }
    xkb_rule_names names{};
    names.layout = layout.c_str();
    names.variant = variant.empty() ? nullptr : variant.c_str();
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        error = "cannot load the keyboard layout '" + layout +
                (variant.empty() ? "" : "(" + variant + ")") +
                "' with xkbcommon; set XKB_DEFAULT_LAYOUT to an installed layout such as us "
                "(the layouts come with the xkb-data package)";
        return std::nullopt;
    }

    const xkb_mod_mask_t shiftMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t levelThreeMask = 1u << xkb_keymap_mod_get_index(keymap.get(), "Mod5");
    // The key between left Shift and Z exists on 105-key keyboards only.
    const xkb_keycode_t extraKey = xkb_keymap_key_by_name(keymap.get(), "LSGT");

    std::unordered_map<unsigned, Candidate> best;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= std::min(last, MaxX11Keycode); ++key) {
        if (key < EvdevOffset || xkb_keymap_num_layouts_for_key(keymap.get(), key) == 0) continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), key, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, level, &syms) != 1) continue;
            // Characters only: no power button, no media keys.
            if (xkb_keysym_to_utf32(syms[0]) == 0) continue;
            xkb_mod_mask_t masks[8];
            const std::size_t count =
                xkb_keymap_key_get_mods_for_level(keymap.get(), key, 0, level, masks, 8);
            for (std::size_t m = 0; m < count; ++m) {
                if ((masks[m] & ~(shiftMask | levelThreeMask)) != 0) continue;  // Lock, Ctrl...
                Candidate candidate{{static_cast<int>(key) - EvdevOffset, (masks[m] & shiftMask) != 0,
                                     (masks[m] & levelThreeMask) != 0},
                                    0};
                candidate.cost = (candidate.stroke.shift ? 1 : 0) +
                                 (candidate.stroke.levelThree ? 2 : 0) + (key == extraKey ? 4 : 0);
                const auto found = best.find(syms[0]);
                if (found == best.end() || candidate.cost < found->second.cost)
                    best[syms[0]] = candidate;
            }
        }
    }

    LayoutCharacterMap map;
    for (const auto& [keysym, candidate] : best) map.strokes_[keysym] = candidate.stroke;
    map.levelThreeKey_ = LevelThreeKey(keymap.get());
    return map;
}

std::optional<KeyStroke> LayoutCharacterMap::Find(char32_t codePoint) const {
    const xkb_keysym_t keysym = KeysymOf(codePoint);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    const auto found = strokes_.find(keysym);
    if (found == strokes_.end()) return std::nullopt;
    if (found->second.levelThree && levelThreeKey_ == 0) return std::nullopt;
    return found->second;
}

std::vector<int> LayoutCharacterMap::UsedKeys() const {
    std::set<int> keys;
    for (const auto& [keysym, stroke] : strokes_) keys.insert(stroke.evdevCode);
    if (levelThreeKey_ != 0) keys.insert(levelThreeKey_);
    return {keys.begin(), keys.end()};
}

}  // namespace drev
