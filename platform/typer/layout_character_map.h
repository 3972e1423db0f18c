// Which key, and which Shift level, types a character on an XKB keyboard
// layout. Built once from the layout with xkbcommon, then only looked up.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace drev {

// One key and the modifiers that pick the character's level.
struct KeyStroke {
    int evdevCode = 0;        // Linux input key code (KEY_A...)
    bool shift = false;       // level 2: Shift
    bool levelThree = false;  // level 3: AltGr

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class LayoutCharacterMap {
public:
    // layout and variant as in XKB_DEFAULT_LAYOUT / XKB_DEFAULT_VARIANT
    // (variant may be empty). nullopt and a one-line message when xkbcommon
    // cannot compile the layout.
    static std::optional<LayoutCharacterMap> Load(const std::string& layout,
                                                  const std::string& variant,
                                                  std::string& error);

    // The stroke that types the character, or nullopt if the layout lacks it.
    std::optional<KeyStroke> Find(char32_t codePoint) const;

    // The key that gives AltGr (ISO_Level3_Shift), 0 if the layout has none.
    int levelThreeKey() const { return levelThreeKey_; }

    // Every key code that some character of the layout uses, ascending.
    std::vector<int> UsedKeys() const;

private:
    std::unordered_map<unsigned, KeyStroke> strokes_;  // keysym -> stroke
    int levelThreeKey_ = 0;
};

}  // namespace drev
