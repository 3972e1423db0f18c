// The character lookup over keymaps compiled from layout names: every
// group, the Shift and AltGr levels, Caps Lock, and keysyms that are no
// character.
#include "platform/typer/layout/layout_character_map.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

namespace drev {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyStroke, outside the unnamed one below. Groups are stored from 0 and printed from 1: a stroke
// with group 1 reads "in group 2".
void PrintTo(const KeyStroke& stroke, std::ostream* out) {
    *out << "key " << stroke.evdevCode << (stroke.shift ? " +Shift" : "") << (stroke.levelThree ? " +AltGr" : "")
         << " in group " << stroke.group + 1;
}

namespace {

constexpr std::uint32_t CapsLock = 1u << 1;  // X's LockMask

// Compiles each layout list once and keeps it for the whole test run. The reference stays good
// while later lists are added, since std::map does not move its elements.
const LayoutCharacterMap& Map(const std::string& layouts) {
    static std::map<std::string, LayoutCharacterMap> loaded;
    auto found = loaded.find(layouts);
    if (found == loaded.end()) {
        std::string error;
        std::optional<LayoutCharacterMap> map = LayoutCharacterMap::Load(layouts, "", error);
        // Throwing fails just the test that asked. Nothing has been stored by then, so the next
        // call with the same list tries to load it again.
        if (!map) throw std::runtime_error(error);
        found = loaded.emplace(layouts, std::move(*map)).first;
    }
    return found->second;
}

// The place of a name in `layouts` is its group number from 0: in "us,ru,de", group 2 is "de".
struct LookupCase {
    const char* layouts;
    int group;         // in effect while typing
    bool capsLock;
    char32_t character;
    // The group in here may differ from the one in effect, which means the typist has to switch;
    // nullopt means no group has the character.
    std::optional<KeyStroke> expected;
};

// The group is written before std::hex, which stays set on the stream. The first Caps Lock row
// prints as "us group 1 Caps Lock U+61".
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.layouts << " group " << c.group + 1 << (c.capsLock ? " Caps Lock" : "") << " U+" << std::hex
         << static_cast<unsigned>(c.character);
}

class CharacterLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(CharacterLookup, FindsTheCheapestStroke) {
    const LookupCase& c = GetParam();
    // Both sides are optionals, so a stroke found where none is expected fails as well.
    EXPECT_EQ(Map(c.layouts).FindCharacter(c.character, {c.group, c.capsLock ? CapsLock : 0}), c.expected);
}

// KEY_ names are key positions, not letters: "de" has z on KEY_Y. Fields left out of a KeyStroke
// mean no Shift, no AltGr and group 0. With "us,ru" in group 1 and Caps Lock on, Q is KEY_Q in
// group 0 without Shift, as the lock already gives the capital.
INSTANTIATE_TEST_SUITE_P(Layouts, CharacterLookup, testing::Values(
    LookupCase{"us", 0, false, U'a', KeyStroke{KEY_A}},
    LookupCase{"us", 0, false, U'A', KeyStroke{KEY_A, true}},
    LookupCase{"us", 0, false, U'!', KeyStroke{KEY_1, true}},
    // The main-block key, not the extra key of 105-key keyboards.
    LookupCase{"us", 0, false, U'<', KeyStroke{KEY_COMMA, true}},
    LookupCase{"us", 0, false, U'\u00FC', std::nullopt},
    // Caps Lock turns the letters round, not the digits.
    LookupCase{"us", 0, true, U'a', KeyStroke{KEY_A, true}},
    LookupCase{"us", 0, true, U'A', KeyStroke{KEY_A}},
    LookupCase{"us", 0, true, U'1', KeyStroke{KEY_1}},
    LookupCase{"de", 0, false, U'z', KeyStroke{KEY_Y}},
    LookupCase{"de", 0, false, U'\u00DF', KeyStroke{KEY_MINUS}},
    LookupCase{"de", 0, false, U'@', KeyStroke{KEY_Q, false, true}},
    LookupCase{"de", 0, false, U'\u20AC', KeyStroke{KEY_E, false, true}},
    LookupCase{"de", 0, true, U'\u00E4', KeyStroke{KEY_APOSTROPHE, true}},
    LookupCase{"de", 0, true, U'\u00C4', KeyStroke{KEY_APOSTROPHE}},
    LookupCase{"fr", 0, false, U'a', KeyStroke{KEY_Q}},
    LookupCase{"fr", 0, false, U'q', KeyStroke{KEY_A}},
    LookupCase{"fr", 0, false, U'1', KeyStroke{KEY_1, true}},
    // Another group has what the one in effect lacks; keys that every
    // group shares need no switch.
    LookupCase{"us,ru", 0, false, U'\u0436', KeyStroke{KEY_SEMICOLON, false, false, 1}},
    LookupCase{"us,ru", 1, false, U'a', KeyStroke{KEY_A, false, false, 0}},
    LookupCase{"us,ru", 1, false, U' ', KeyStroke{KEY_SPACE, false, false, 1}},
    LookupCase{"us,ru", 1, true, U'Q', KeyStroke{KEY_Q, false, false, 0}},
    // The third group is read as itself.
    LookupCase{"us,ru,de", 2, false, U'y', KeyStroke{KEY_Z, false, false, 2}},
    LookupCase{"us,ru,de", 2, false, U'z', KeyStroke{KEY_Y, false, false, 2}},
    LookupCase{"us,ru,de", 2, false, U'-', KeyStroke{KEY_SLASH, false, false, 2}},
    LookupCase{"us,ru,de", 2, false, U';', KeyStroke{KEY_COMMA, true, false, 2}},
    LookupCase{"us,ru,de", 0, false, U'\u00FC', KeyStroke{KEY_LEFTBRACE, false, false, 2}},
    LookupCase{"us,ru,de", 1, false, U'@', KeyStroke{KEY_2, true, false, 0}},
    LookupCase{"us,de,fr", 2, false, U'q', KeyStroke{KEY_A, false, false, 2}},
    LookupCase{"us,ru,de,fr", 3, false, U'\u00E9', KeyStroke{KEY_2, false, false, 3}},
    LookupCase{"us,ru,de,fr", 3, false, U'\u00FC', KeyStroke{KEY_LEFTBRACE, false, false, 2}}));

struct KeysymCase {
    const char* layouts;
    std::uint32_t keysym;
    std::optional<KeyStroke> expected;
};

void PrintTo(const KeysymCase& c, std::ostream* out) { *out << c.layouts << " keysym 0x" << std::hex << c.keysym; }

class KeysymLookup : public testing::TestWithParam<KeysymCase> {};

TEST_P(KeysymLookup, FindsKeysThatAreNoCharacter) {
    // The empty state leaves the group and the locked modifiers at their defaults, so these rows
    // do not cover Caps Lock or a second group.
    EXPECT_EQ(Map(GetParam().layouts).FindKeysym(GetParam().keysym, {}), GetParam().expected);
}

// NoSymbol is what xkbcommon gives for a key without a symbol, so looking it up must find nothing
// rather than some unassigned key.
INSTANTIATE_TEST_SUITE_P(Keysyms, KeysymLookup, testing::Values(
    KeysymCase{"de", XKB_KEY_dead_circumflex, KeyStroke{KEY_GRAVE}},
    KeysymCase{"de", XKB_KEY_dead_acute, KeyStroke{KEY_EQUAL}},
    KeysymCase{"us", XKB_KEY_Return, KeyStroke{KEY_ENTER}},
    KeysymCase{"us", XKB_KEY_F12, KeyStroke{KEY_F12}},
    KeysymCase{"us", XKB_KEY_Shift_L, KeyStroke{KEY_LEFTSHIFT}},
    KeysymCase{"us", XKB_KEY_NoSymbol, std::nullopt}));

// The uinput typer types into the first group only: it cannot switch.
TEST(LayoutCharacterMapTest, FindLooksInTheFirstGroupOnly) {
    const LayoutCharacterMap& map = Map("us,ru");
    EXPECT_EQ(map.Groups(), 2);
    EXPECT_EQ(map.Find(U'a'), KeyStroke{KEY_A});
    // The same map does have this letter, on KEY_SEMICOLON in group 1, as the "us,ru" row of the
    // lookup cases shows.
    EXPECT_EQ(map.Find(U'\u0436'), std::nullopt);
    EXPECT_EQ(map.Find(U'\n'), KeyStroke{KEY_ENTER});
}

TEST(LayoutCharacterMapTest, ModifierKeysAndTheKeysInUse) {
    EXPECT_EQ(Map("de").levelThreeKey(), KEY_RIGHTALT);
    EXPECT_EQ(Map("de").shiftKey(), KEY_LEFTSHIFT);
    const std::vector<int> used = Map("us").UsedKeys();
    // Checks single members only: further keys in the list would pass, except KEY_POWER.
    for (int key : {KEY_A, KEY_SPACE, KEY_1, KEY_SLASH})
        EXPECT_NE(std::find(used.begin(), used.end(), key), used.end()) << key;
    EXPECT_EQ(std::find(used.begin(), used.end(), KEY_POWER), used.end());
}

// The order counts, as whole vectors are compared: the named keysym first, then the Unicode one,
// which is 0x1000000 plus the code point, here 0x20AC. A line feed yields Return alone, which is
// how Find gets from it to KEY_ENTER.
TEST(LayoutCharacterMapTest, ACharacterStandsForItsUsualKeysymAndItsUnicodeKeysym) {
    EXPECT_EQ(LayoutCharacterMap::CharacterKeysyms(U'\u20AC'),
              (std::vector<std::uint32_t>{XKB_KEY_EuroSign, 0x10020AC}));
    EXPECT_EQ(LayoutCharacterMap::CharacterKeysyms(U'\n'), std::vector<std::uint32_t>{XKB_KEY_Return});
}

}  // namespace
}  // namespace drev
