#include "platform/typer/layout/layout_character_map.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <set>

namespace drev {
namespace {

// xkbcommon numbers keys as the X server does: the Linux code plus 8.
constexpr int EvdevOffset = 8;

// The map keeps keys and groups as signed numbers, as the typers count
// them; xkbcommon's are unsigned. Every call into it converts here.
xkb_keycode_t XkbKey(int x11Keycode) { return static_cast<xkb_keycode_t>(x11Keycode); }
xkb_layout_index_t XkbGroup(int group) { return static_cast<xkb_layout_index_t>(group); }

// X clients (under XWayland too) cannot receive keycodes above 255.
constexpr xkb_keycode_t MaxX11Keycode = 255;

// What each extra costs a stroke; the cheapest stroke wins. A group switch
// costs more than any stroke within the group.
constexpr int ShiftCost = 1;
constexpr int LevelThreeCost = 2;
constexpr int RareKeyCost = 4;
constexpr int OtherGroupCost = 8;

struct ContextDeleter { void operator()(xkb_context* c) const { xkb_context_unref(c); } };
struct StateDeleter { void operator()(xkb_state* s) const { xkb_state_unref(s); } };

xkb_keysym_t PlainKeysym(xkb_keymap* keymap, xkb_keycode_t key) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &syms) != 1) return XKB_KEY_NoSymbol;
    return syms[0];
}

// The Linux code of the key named `preferred` when it gives one of
// `keysyms`, as on most keyboards; else of the first key that does; 0 if
// none does.
int KeyGiving(xkb_keymap* keymap, const char* preferred, std::initializer_list<xkb_keysym_t> keysyms) {
    auto gives = [&](xkb_keycode_t key) {
        return std::find(keysyms.begin(), keysyms.end(), PlainKeysym(keymap, key)) != keysyms.end();
    };
    if (const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, preferred);
        key != XKB_KEYCODE_INVALID && gives(key))
        return static_cast<int>(key) - EvdevOffset;
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), MaxX11Keycode);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key)
        if (key > EvdevOffset && gives(key)) return static_cast<int>(key) - EvdevOffset;
    return 0;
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
    xkb_keymap* keymap = xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        error = "cannot load the keyboard layout '" + layout +
                (variant.empty() ? "" : "(" + variant + ")") +
                "' with xkbcommon; set XKB_DEFAULT_LAYOUT to an installed layout such as us "
                "(the layouts come with the xkb-data package)";
        return std::nullopt;
    }
    LayoutCharacterMap map = FromKeymap(keymap);
    xkb_keymap_unref(keymap);
    return map;
}

LayoutCharacterMap LayoutCharacterMap::FromKeymap(xkb_keymap* keymap) {
    LayoutCharacterMap map;
    map.keymap_.reset(xkb_keymap_ref(keymap), xkb_keymap_unref);
    map.groups_ = std::max<int>(1, static_cast<int>(xkb_keymap_num_layouts(keymap)));
    map.levelThreeKey_ = KeyGiving(keymap, "RALT", {XKB_KEY_ISO_Level3_Shift});
    map.shiftKey_ = KeyGiving(keymap, "LFSH", {XKB_KEY_Shift_L, XKB_KEY_Shift_R});

    // The key between left Shift and Z exists on 105-key keyboards only.
    const xkb_keycode_t rareKey = xkb_keymap_key_by_name(keymap, "LSGT");
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), MaxX11Keycode);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        if (key < EvdevOffset || xkb_keymap_num_layouts_for_key(keymap, key) == 0) continue;
        // A key with fewer groups than the keymap repeats them (xkbcommon
        // wraps the group as the server does), so every group is listed.
        for (int group = 0; group < map.groups_; ++group) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, XkbGroup(group));
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap, key, XkbGroup(group), level, &syms) != 1) continue;
                std::vector<Place>& places = map.places_[syms[0]];
                const Place place{static_cast<int>(key), group, key == rareKey ? RareKeyCost : 0};
                if (std::none_of(places.begin(), places.end(), [&](const Place& p) {
                        return p.keycode == place.keycode && p.group == place.group;
                    }))
                    places.push_back(place);
            }
        }
    }
    return map;
}

// Tries Shift and AltGr as the typer presses them, through the keymap's
// own state machine, so that the key types (Caps Lock among them) decide.
std::optional<KeyStroke> LayoutCharacterMap::StrokeAt(const Place& place, std::uint32_t keysym,
                                                      std::uint32_t lockedModifiers) const {
    for (const bool levelThree : {false, true}) {
        if (levelThree && levelThreeKey_ == 0) continue;
        for (const bool shift : {false, true}) {
            if (shift && shiftKey_ == 0) continue;
            std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap_.get()));
            if (!state) return std::nullopt;
            xkb_state_update_mask(state.get(), 0, 0, lockedModifiers, 0, 0, XkbGroup(place.group));
            if (shift) xkb_state_update_key(state.get(), XkbKey(shiftKey_ + EvdevOffset), XKB_KEY_DOWN);
            if (levelThree) xkb_state_update_key(state.get(), XkbKey(levelThreeKey_ + EvdevOffset), XKB_KEY_DOWN);
            if (xkb_state_key_get_one_sym(state.get(), XkbKey(place.keycode)) == keysym)
                return KeyStroke{place.keycode - EvdevOffset, shift, levelThree, place.group};
        }
    }
    return std::nullopt;
}

std::optional<KeyStroke> LayoutCharacterMap::FindKeysym(std::uint32_t keysym,
                                                        const KeyboardLocks& locks) const {
    const auto found = places_.find(keysym);
    if (keysym == XKB_KEY_NoSymbol || found == places_.end()) return std::nullopt;
    std::optional<KeyStroke> best;
    int bestCost = 0;
    for (const Place& place : found->second) {
        const std::optional<KeyStroke> stroke = StrokeAt(place, keysym, locks.lockedModifiers);
        if (!stroke) continue;
        const int cost = place.cost + (place.group != locks.group ? OtherGroupCost : 0) +
                         (stroke->shift ? ShiftCost : 0) + (stroke->levelThree ? LevelThreeCost : 0);
        if (!best || cost < bestCost) {
            best = stroke;
            bestCost = cost;
        }
    }
    return best;
}

std::vector<std::uint32_t> LayoutCharacterMap::CharacterKeysyms(char32_t codePoint) {
    // A line feed is the Enter key when typed, not the rare Linefeed keysym.
    if (codePoint == U'\n') return {XKB_KEY_Return};
    std::vector<std::uint32_t> keysyms;
    if (const xkb_keysym_t usual = xkb_utf32_to_keysym(codePoint); usual != XKB_KEY_NoSymbol)
        keysyms.push_back(usual);
    if (const std::uint32_t unicode = 0x1000000 + codePoint;
        codePoint >= 0x20 && codePoint != 0x7F && codePoint <= 0x10FFFF &&
        std::find(keysyms.begin(), keysyms.end(), unicode) == keysyms.end())
        keysyms.push_back(unicode);
    return keysyms;
}

std::optional<KeyStroke> LayoutCharacterMap::FindCharacter(char32_t codePoint,
                                                           const KeyboardLocks& locks) const {
    for (const std::uint32_t keysym : CharacterKeysyms(codePoint))
        if (std::optional<KeyStroke> stroke = FindKeysym(keysym, locks)) return stroke;
    return std::nullopt;
}

std::optional<KeyStroke> LayoutCharacterMap::Find(char32_t codePoint) const {
    std::optional<KeyStroke> stroke = FindCharacter(codePoint, KeyboardLocks{});
    if (stroke && stroke->group != 0) return std::nullopt;
    return stroke;
}

std::vector<int> LayoutCharacterMap::UsedKeys() const {
    std::set<int> keys;
    for (const auto& [keysym, places] : places_) {
        // Characters only: no power button, no media keys.
        if (xkb_keysym_to_utf32(keysym) == 0) continue;
        for (const Place& place : places) keys.insert(place.keycode - EvdevOffset);
    }
    if (levelThreeKey_ != 0) keys.insert(levelThreeKey_);
    return {keys.begin(), keys.end()};
}

}  // namespace drev
