// Which key, group and level type a keysym on an XKB keymap. Built once
// from the keymap with xkbcommon, then only looked up. The keymap may be
// compiled from layout names (the uinput typer) or read from an X server
// (the xtest typer); every group and every level that Shift and AltGr
// reach is searched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct xkb_keymap;

namespace drev {

// One key and what picks the keysym on it: the modifiers to hold and the
// group (layout) that must be in effect.
struct KeyStroke {
    int evdevCode = 0;        // Linux input key code (KEY_A...); the X keycode is 8 more
    bool shift = false;       // hold Shift
    bool levelThree = false;  // hold AltGr (ISO_Level3_Shift)
    int group = 0;            // the group to type it in, 0 the first layout

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The keyboard state a stroke is typed into.
struct KeyboardLocks {
    int group = 0;                      // the group in effect
    std::uint32_t lockedModifiers = 0;  // X modifier mask: LockMask for Caps Lock
};

class LayoutCharacterMap {
public:
    // layout and variant as in XKB_DEFAULT_LAYOUT / XKB_DEFAULT_VARIANT
    // (variant may be empty). nullopt and a one-line message when xkbcommon
    // cannot compile the layout.
    static std::optional<LayoutCharacterMap> Load(const std::string& layout,
                                                  const std::string& variant,
                                                  std::string& error);

    // Any keymap; the map keeps its own reference to it.
    static LayoutCharacterMap FromKeymap(xkb_keymap* keymap);

    // The stroke that types the character in the first group with no lock
    // in effect, or nullopt if that group lacks it.
    std::optional<KeyStroke> Find(char32_t codePoint) const;

    // The cheapest stroke that types the character while `locks` hold: in
    // the group in effect if it has the character, else in another group.
    // With Caps Lock it is the stroke that gives the character as it
    // stands (Shift or not), as the receiving client translates it.
    std::optional<KeyStroke> FindCharacter(char32_t codePoint, const KeyboardLocks& locks) const;

    // The same for any keysym: named keys, dead keys, modifiers.
    std::optional<KeyStroke> FindKeysym(std::uint32_t keysym, const KeyboardLocks& locks) const;

    // The keysyms that stand for a character, the usual one first: a layout
    // may carry € as EuroSign or as the Unicode keysym U20AC.
    static std::vector<std::uint32_t> CharacterKeysyms(char32_t codePoint);

    // The key that gives AltGr (ISO_Level3_Shift), 0 if the layout has none.
    int levelThreeKey() const { return levelThreeKey_; }
    // The key that gives Shift, 0 if the layout has none.
    int shiftKey() const { return shiftKey_; }

    xkb_keymap* Keymap() const { return keymap_.get(); }

    // The number of groups (layouts) in the keymap.
    int Groups() const { return groups_; }

    // Every key code that some character of the layout uses, ascending.
    std::vector<int> UsedKeys() const;

private:
    // A key that carries the keysym at some level while a group is in effect.
    struct Place {
        int keycode;  // X / xkbcommon numbering
        int group;
        int cost;     // of the key itself: a key only some keyboards have costs more
    };
    // The stroke that gives `keysym` on `place`, if Shift and AltGr reach it.
    std::optional<KeyStroke> StrokeAt(const Place& place, std::uint32_t keysym,
                                      std::uint32_t lockedModifiers) const;

    std::shared_ptr<xkb_keymap> keymap_;
    std::unordered_map<std::uint32_t, std::vector<Place>> places_;  // keysym -> places
    int levelThreeKey_ = 0;
    int shiftKey_ = 0;
    int groups_ = 1;
};

}  // namespace drev
