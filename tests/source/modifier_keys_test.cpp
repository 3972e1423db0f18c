// Which keys are held modifiers, read from keymaps as the session's
// options make them: a remapped key counts as what it does there.
#include "platform/source/modifier_keys.h"
#include "platform/typer/uinput/uinput_layout.h"

#include <gtest/gtest.h>

namespace drev {
namespace {

struct Remap {
    const char* name;
    const char* options;
    std::vector<unsigned> modifiers;  // among Caps Lock and the left Ctrl key
};

void PrintTo(const Remap& remap, std::ostream* out) { *out << remap.name; }

class ModifierKeysTest : public ::testing::TestWithParam<Remap> {};

TEST_P(ModifierKeysTest, CapsAndLeftCtrlAreWhatTheKeymapMakesThem) {
    SessionKeyboard keyboard;
    keyboard.options = GetParam().options;
    const std::shared_ptr<xkb_keymap> keymap = CompileSessionKeymap(keyboard);
    ASSERT_TRUE(keymap) << "install xkb-data (scripts/install-deps.sh)";
    const ModifierKeys keys = ModifierKeys::FromKeymap(keymap.get());
    std::vector<unsigned> found;
    for (const unsigned code : std::initializer_list<unsigned>{KEY_CAPSLOCK, KEY_LEFTCTRL})
        if (keys.IsModifier(code)) found.push_back(code);
    EXPECT_EQ(found, GetParam().modifiers);
    // Whatever the options: the other modifiers stay, the letters and locks are none.
    for (const unsigned code :
         std::initializer_list<unsigned>{KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_RIGHTCTRL, KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTMETA})
        EXPECT_TRUE(keys.IsModifier(code)) << code;
    for (const unsigned code : std::initializer_list<unsigned>{KEY_F, KEY_J, KEY_NUMLOCK, KEY_SCROLLLOCK, KEY_SPACE})
        EXPECT_FALSE(keys.IsModifier(code)) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ModifierKeysTest,
    ::testing::Values(Remap{"Plain", "", {KEY_LEFTCTRL}},
                      Remap{"CtrlNoCaps", "ctrl:nocaps", {KEY_CAPSLOCK, KEY_LEFTCTRL}},
                      Remap{"CapsCtrlModifier", "caps:ctrl_modifier", {KEY_CAPSLOCK, KEY_LEFTCTRL}},
                      Remap{"CtrlSwapCaps", "ctrl:swapcaps", {KEY_CAPSLOCK}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ModifierKeys, StandardAreTheEightShiftCtrlAltAndSuperKeys) {
    const ModifierKeys keys = ModifierKeys::Standard();
    EXPECT_EQ(keys.Codes(), (std::vector<unsigned>{KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTALT,
                                                    KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA}));
    EXPECT_FALSE(keys.IsModifier(KEY_CAPSLOCK));
    EXPECT_FALSE(keys.IsModifier(KEY_CNT + 5));
}

}  // namespace
}  // namespace drev
