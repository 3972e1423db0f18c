// The wayland backend's own keymap, compiled with xkbcommon as the
// compositor and every application compile it: each character and named
// key comes out of its key as the keysym it stands for.
#include "platform/typer/wayland/wayland_keymap.h"

#include "engine/text/cp1252.h"
#include "platform/typer/layout/named_keysyms.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>
#include <string>

namespace drev {
namespace {

// XKB keycodes are the kernel's evdev codes plus 8: KEY_A, 30, is keycode 38. The limit of 247
// checked below is therefore keycode 255, the highest one that fits X's single byte.
constexpr std::uint32_t XkbOffset = 8;

struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};

    explicit Compiled(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    // What an application gets from the key with Shift held or not.
    xkb_keysym_t KeysymAt(const WaylandKeymap::Place& place) const {
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()), xkb_state_unref);
        if (place.shift) xkb_state_update_key(state.get(), KEY_LEFTSHIFT + XkbOffset, XKB_KEY_DOWN);
        // The group goes with the modifier state, as the typer sends it.
        xkb_state_update_mask(state.get(), xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED), 0, 0, 0,
                              0, place.group);
        return xkb_state_key_get_one_sym(state.get(), place.key + XkbOffset);
    }
};

// Comparing names instead of numbers makes a failed expectation readable.
std::string Name(xkb_keysym_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

TEST(WaylandKeymapTest, StartHasEveryAsciiCharacterAndNamedKeyWithoutAChange) {
    WaylandKeymap keymap;
    const Compiled compiled(keymap.Text());
    ASSERT_NE(compiled.keymap, nullptr) << keymap.Text();
    // The set is sorted, so its last element is the highest key in use.
    std::set<std::uint32_t> keys;
    // Space to tilde, 95 characters; 0x7F is the control character DEL.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const xkb_keysym_t keysym = WaylandKeymap::CharacterKeysym(c);
        const auto place = keymap.Find(keysym);
        ASSERT_TRUE(place) << "no key for U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(Name(compiled.KeysymAt(*place)), Name(keysym));
        keys.insert(place->key);
    }
    // The index is also cast to NamedKey for the message, so the table has to keep the order of
    // the enumerators.
    for (std::size_t i = 0; i < NamedKeysyms.size(); ++i) {
        const auto place = keymap.Find(NamedKeysyms[i]);
        ASSERT_TRUE(place) << NamedKeyName(static_cast<NamedKey>(i));
        EXPECT_FALSE(place->shift);
        EXPECT_EQ(Name(compiled.KeysymAt(*place)), Name(NamedKeysyms[i]));
        keys.insert(place->key);
    }
    EXPECT_LE(*keys.rbegin(), 247u) << "beyond what X clients receive";
    // Lookups with Find alone must leave no change pending, or the keymap would be sent again for
    // nothing.
    EXPECT_FALSE(keymap.TakeChanged());
    // Applications compile it at every change of keyboard: it stays small.
    EXPECT_LT(keymap.Text().size(), 8000u);
}

TEST(WaylandKeymapTest, LettersAndSymbolsSitWhereAUsKeyboardHasThem) {
    const WaylandKeymap keymap;
    const struct {
        char32_t character;
        WaylandKeymap::Place place;
    } cases[] = {
        {U'a', {KEY_A, false}}, {U'A', {KEY_A, true}},  {U'1', {KEY_1, false}},
        {U'!', {KEY_1, true}},  {U'}', {KEY_RIGHTBRACE, true}}, {U' ', {KEY_SPACE, false}},
        {U'\n', {KEY_ENTER, false}}, {U'\t', {KEY_TAB, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keymap.Find(WaylandKeymap::CharacterKeysym(c.character)), c.place)
            << "U+" << std::hex << static_cast<unsigned>(c.character);
    // A control character without a key of its own gives NoSymbol, unlike the newline and tab
    // above.
    EXPECT_EQ(WaylandKeymap::CharacterKeysym(0x01), static_cast<xkb_keysym_t>(XKB_KEY_NoSymbol));
}

TEST(WaylandKeymapTest, ModifierKeysSetTheirModifiersAndMasks) {
    const Compiled compiled(WaylandKeymap().Text());
    ASSERT_NE(compiled.keymap, nullptr);
    const struct {
        Modifier modifier;
        const char* xkbName;
    } cases[] = {{Modifier::Shift, XKB_MOD_NAME_SHIFT}, {Modifier::Ctrl, XKB_MOD_NAME_CTRL},
                 {Modifier::Alt, XKB_MOD_NAME_ALT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ModifierName(c.modifier));
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(compiled.keymap.get()),
                                                                     xkb_state_unref);
        // The key is not released, so its modifier still counts as depressed when the state is
        // read.
        xkb_state_update_key(state.get(), WaylandKeymap::ModifierKey(c.modifier) + XkbOffset, XKB_KEY_DOWN);
        // The whole mask is compared: a key that set a second modifier as well would fail here.
        EXPECT_EQ(xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED),
                  WaylandKeymap::ModifierMask(c.modifier));
        // What the compositor hands on is read back by name.
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> masked(xkb_state_new(compiled.keymap.get()),
                                                                      xkb_state_unref);
        xkb_state_update_mask(masked.get(), WaylandKeymap::ModifierMask(c.modifier), 0, 0, 0, 0, 0);
        // The call returns 1 for active, 0 for inactive and -1 for a name the keymap lacks, so a
        // plain truth test would let -1 pass.
        EXPECT_EQ(xkb_state_mod_name_is_active(masked.get(), c.xkbName, XKB_STATE_MODS_EFFECTIVE), 1);
        EXPECT_EQ(WaylandKeymap::ModifierOfKey(WaylandKeymap::ModifierKey(c.modifier)), c.modifier);
    }
}

// Every Windows-1252 character outside ASCII, one after the other: each
// gets a key, the keymap changes only for a new key, and the other case
// of a letter shares it.
TEST(WaylandKeymapTest, CharactersOutsideAsciiGetKeysOfTheirOwn) {
    // One keymap serves the whole loop, so a character can meet keys given out in earlier rounds.
    WaylandKeymap keymap;
    std::string wrong;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const auto character = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (!character) continue;
        const xkb_keysym_t keysym = WaylandKeymap::CharacterKeysym(*character);
        // Asked before Provide, which would make the answer yes in every case.
        const bool known = keymap.Find(keysym).has_value();
        const WaylandKeymap::Place place = keymap.Provide(keysym);
        // TakeChanged also clears the mark, so each round sees only its own change. Ä (0xC4) comes
        // first and changes the keymap; ä (0xE4) then finds its key there and must not.
        EXPECT_EQ(keymap.TakeChanged(), !known) << "U+" << std::hex << static_cast<unsigned>(*character);
        EXPECT_LE(place.key, 247u);
        const Compiled compiled(keymap.Text());
        ASSERT_NE(compiled.keymap, nullptr) << keymap.Text();
        // Wrong characters are collected so that one failure lists them all. Each is checked right
        // after its own Provide, against the keymap as it stands then.
        if (compiled.KeysymAt(place) != keysym) wrong += Cp1252ToUtf8(std::string(1, static_cast<char>(byte))) + " ";
    }
    EXPECT_EQ(wrong, "");

    WaylandKeymap fresh;
    const auto small = fresh.Provide(WaylandKeymap::CharacterKeysym(U'ü'));
    // Drops the change made by ü, so that the last check speaks for Ü alone.
    fresh.TakeChanged();
    EXPECT_EQ(fresh.Provide(WaylandKeymap::CharacterKeysym(U'Ü')), (WaylandKeymap::Place{small.key, true}));
    EXPECT_FALSE(fresh.TakeChanged());
}

// Any Unicode scalar value: a Unicode keysym (0x1000000 and the code
// point) on a place of its own, beyond the Basic Multilingual Plane too.
TEST(WaylandKeymapTest, AnyUnicodeCharacterGetsAPlace) {
    WaylandKeymap keymap;
    std::string wrong;
    for (const char32_t c : {U'Ж', U'ω', U'→', U'中', U'\U0001F600', U'\U0001D11E', U'\U0010FFFD'}) {
        const xkb_keysym_t keysym = WaylandKeymap::CharacterKeysym(c);
        ASSERT_NE(keysym, static_cast<xkb_keysym_t>(XKB_KEY_NoSymbol));
        EXPECT_EQ(xkb_keysym_to_utf32(keysym), static_cast<std::uint32_t>(c));
        const WaylandKeymap::Place place = keymap.Provide(keysym);
        const Compiled compiled(keymap.Text());
        ASSERT_NE(compiled.keymap, nullptr) << keymap.Text();
        if (compiled.KeysymAt(place) != keysym) wrong += Name(keysym) + " ";
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(WaylandKeymap::CharacterKeysym(0x1F600), 0x101F600u);
}

// With three spare keys, for example, characters 0, 1 and 2 fill them, using 0 again makes the
// order 1, 2, 0, and character 3 takes the key of 1.
TEST(WaylandKeymapTest, WhenSpareKeysRunOutTheOneUsedLongestAgoIsReused) {
    WaylandKeymap keymap;
    // CJK characters: no case, so one key each.
    const auto keysymOf = [](std::size_t i) { return static_cast<xkb_keysym_t>(0x1000000 + 0x4E00 + i); };
    // Exactly as many characters as spare keys, so nothing is pushed out yet. Their keysyms follow
    // the Unicode rule, 0x1000000 plus the code point.
    for (std::size_t i = 0; i < WaylandKeymap::SpareKeyCount(); ++i) keymap.Provide(keysymOf(i));
    keymap.Provide(keysymOf(0));  // used again: now the second is the oldest
    const auto newcomer = keymap.Provide(keysymOf(WaylandKeymap::SpareKeyCount()));
    EXPECT_TRUE(keymap.Find(keysymOf(0)));
    EXPECT_FALSE(keymap.Find(keysymOf(1)));
    EXPECT_EQ(keymap.Find(keysymOf(WaylandKeymap::SpareKeyCount())), newcomer);
    // A keymap in which a key has been given to another character must still compile.
    EXPECT_NE(Compiled(keymap.Text()).keymap, nullptr);
}

}  // namespace
}  // namespace drev
