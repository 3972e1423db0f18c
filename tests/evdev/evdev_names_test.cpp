// Key names through libevdev's tables, the --keys list, and which devices
// count as a keyboard to take, on devices libevdev builds without a kernel.
#include "platform/source/evdev/device/evdev_capabilities.h"
#include "platform/source/evdev/device/evdev_key_names.h"
#include "tests/evdev/scripted_evdev.h"
#include "platform/typer/uinput/virtual_keyboard_name.h"

#include <gtest/gtest.h>

namespace drev::testing {
namespace {

// Checks the functions that decide which keys and devices may be used: looking up names, parsing a
// key list, sorting devices into kinds and choosing a pad's keys. Lists and devices are tables
// whose rows carry an input and the expected answer. Each device starts as a DeviceSpec, which
// Describe turns into a libevdev object, so no device node is opened. The tests share no state,
// and their order does not matter.
TEST(KeyNames, LinuxNamesInAnyCase) {
    EXPECT_EQ(KeyCodeFromName("KEY_F13"), KEY_F13);
    EXPECT_EQ(KeyCodeFromName("key_f"), KEY_F);
    EXPECT_EQ(KeyCodeFromName("BTN_0"), BTN_0);
    EXPECT_EQ(KeyCodeFromName("BTN_TRIGGER_HAPPY1"), 704);
    EXPECT_EQ(KeyCodeFromName("KEY_NOSUCHKEY"), std::nullopt);
    EXPECT_EQ(KeyCodeFromName("REL_X"), std::nullopt);  // an axis, not a key
    EXPECT_EQ(KeyName(BTN_TRIGGER_HAPPY1), "BTN_TRIGGER_HAPPY1");
    EXPECT_EQ(KeyName(KEY_F), "KEY_F");
}

struct KeyListCase {
    const char* list;
    ChordKeyCodes codes;  // when valid
    const char* error;    // empty when valid
};

// GoogleTest finds this through the argument's namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const KeyListCase& testCase, std::ostream* out) { *out << testCase.list; }

class KeyListTest : public ::testing::TestWithParam<KeyListCase> {};

TEST_P(KeyListTest, SixDifferentKeysOrOneMistake) {
    std::string error;
    const auto codes = ParseChordKeyList(GetParam().list, error);
    EXPECT_EQ(error, GetParam().error);
    // An empty error marks a valid row. In the other rows the parser must return nothing at all,
    // and the codes column, {} there, is not compared.
    if (*GetParam().error == '\0') EXPECT_EQ(codes, GetParam().codes);
    else EXPECT_EQ(codes, std::nullopt);
}

// Six to nine keys are accepted: five give the count in the message, ten give the upper limit. A
// repeated name is refused both among the first six and after them. Without a name generator the
// rows are known by their index.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyListTest,
    ::testing::Values(
        KeyListCase{"KEY_F13,KEY_F14,KEY_F15,KEY_F16,KEY_F17,KEY_F18",
                    {KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18}, ""},
        KeyListCase{"btn_0,btn_1,btn_2,BTN_TRIGGER_HAPPY1,BTN_TRIGGER_HAPPY2,BTN_TRIGGER_HAPPY3",
                    {BTN_0, BTN_1, BTN_2, 704, 705, 706}, ""},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4", {}, "only 5 of the six keys A to F"},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5,BTN_6",
                    {BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5, BTN_6}, ""},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5,BTN_6,BTN_7,BTN_8",
                    {BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5, BTN_6, BTN_7, BTN_8}, ""},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5,BTN_6,BTN_7,BTN_8,BTN_9", {},
                    "more than nine keys (A to F, space, Backspace, Enter)"},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5,BTN_0", {}, "BTN_0 named twice"},
        KeyListCase{"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_0", {}, "BTN_0 named twice"},
        KeyListCase{"BTN_0,BTN_1,,BTN_3,BTN_4,BTN_5", {}, "an empty key name"},
        KeyListCase{"BTN_0,BTN_1,F,BTN_3,BTN_4,BTN_5", {}, "no key is called 'F'"}));

struct DeviceKindCase {
    const char* name;
    DeviceSpec spec;
    KeyboardKind kind;
};

void PrintTo(const DeviceKindCase& testCase, std::ostream* out) { *out << testCase.name; }

// Both flags are overwritten, so (true, false) means relative axes only. The spec is a copy, and
// the caller's stays as it was.
DeviceSpec With(DeviceSpec spec, bool relative, bool absolute) {
    spec.relativeAxes = relative;
    spec.absoluteAxes = absolute;
    return spec;
}

DeviceSpec Keys(std::vector<unsigned> keys) {
    DeviceSpec spec;
    spec.keys = std::move(keys);
    return spec;
}

// The name and the virtual bus together make this Virtual. Neither is enough alone: OwnNameOnUsb
// has the name and VirtioKeyboard the bus, and both are expected to be taken.
DeviceSpec Own() {
    DeviceSpec spec = PcKeyboard(VirtualKeyboardName);
    spec.bus = BUS_VIRTUAL;
    return spec;
}

DeviceSpec OwnNameOnUsb() { return PcKeyboard(VirtualKeyboardName); }

// Known by madeBySoftware, since its name is not the program's own.
DeviceSpec OtherRemapper() {
    DeviceSpec spec = PcKeyboard("keyd virtual keyboard");
    spec.bus = BUS_VIRTUAL;
    spec.madeBySoftware = true;
    return spec;
}

// A virtual machine's keyboard: on the virtual bus, but a real device.
DeviceSpec VirtioKeyboard() {
    DeviceSpec spec = PcKeyboard("QEMU Virtio Keyboard");
    spec.bus = BUS_VIRTUAL;
    return spec;
}

// Keeps the other remapper's virtual bus and drops only the answer about software. The expected
// kind is still Virtual, so on that bus an unknown origin counts against the device.
DeviceSpec VirtualBusWhereSysfsCannotTell() {
    DeviceSpec spec = OtherRemapper();
    spec.madeBySoftware = std::nullopt;
    return spec;
}

// A uinput device may claim any bus.
DeviceSpec UinputOnUsb() {
    DeviceSpec spec = PcKeyboard("Remote desktop keyboard");
    // Enough by itself: the row is expected to be Virtual although the name is not the program's
    // own.
    spec.madeBySoftware = true;
    return spec;
}

class DeviceKindTest : public ::testing::TestWithParam<DeviceKindCase> {};

TEST_P(DeviceKindTest, OnlyRealKeyboardsWithTheSixKeysAndNoPointerAreTaken) {
    // The description is a temporary that lives to the end of this full expression, so the raw
    // pointer stays valid during the call.
    EXPECT_EQ(KindOfKeyboard(Describe(GetParam().spec).get(), GetParam().spec.madeBySoftware), GetParam().kind);
}

// The MediaKeys row has KEY_F, one of the six, and still counts as NoChordKeys: all six must be
// there. A pointer axis rules out even a full PC keyboard.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceKindTest,
    ::testing::Values(
        DeviceKindCase{"PcKeyboard", PcKeyboard(), KeyboardKind::ChordKeyboard},
        DeviceKindCase{"OnlyTheSixKeys", Keys({KEY_S, KEY_D, KEY_F, KEY_J, KEY_K, KEY_L}),
                       KeyboardKind::ChordKeyboard},
        DeviceKindCase{"KeyboardWithTrackpoint", With(PcKeyboard(), true, false), KeyboardKind::Pointer},
        DeviceKindCase{"KeyboardWithTouchpad", With(PcKeyboard(), false, true), KeyboardKind::Pointer},
        DeviceKindCase{"NumericKeypad", Keys({KEY_KP0, KEY_KP1, KEY_KP2, KEY_KPENTER, KEY_NUMLOCK}),
                       KeyboardKind::NoChordKeys},
        DeviceKindCase{"MediaKeys", Keys({KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE, KEY_F}), KeyboardKind::NoChordKeys},
        DeviceKindCase{"ChordPad", SixButtonPad(), KeyboardKind::NoChordKeys},
        DeviceKindCase{"OwnVirtualKeyboard", Own(), KeyboardKind::Virtual},
        DeviceKindCase{"OtherProgramsVirtualKeyboard", OtherRemapper(), KeyboardKind::Virtual},
        DeviceKindCase{"UinputKeyboardClaimingUsb", UinputOnUsb(), KeyboardKind::Virtual},
        DeviceKindCase{"VirtioKeyboardOfAVirtualMachine", VirtioKeyboard(), KeyboardKind::ChordKeyboard},
        DeviceKindCase{"VirtualBusWhereSysfsCannotTell", VirtualBusWhereSysfsCannotTell(), KeyboardKind::Virtual},
        DeviceKindCase{"SameNameOnARealBus", OwnNameOnUsb(), KeyboardKind::ChordKeyboard}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PadKeys, FirstSixInCodeOrderAndTheFirstMissing) {
    DeviceSpec pad = SixButtonPad();
    // Seven keys, out of order. By code KEY_F13 (183) comes first, then BTN_0 to BTN_3 and BTN_5
    // (256 to 261), and BTN_TRIGGER_HAPPY1 (704) is the seventh, left out.
    pad.keys = {BTN_5, KEY_F13, BTN_0, BTN_1, BTN_TRIGGER_HAPPY1, BTN_2, BTN_3};
    const EvdevDescription device = Describe(pad);
    EXPECT_EQ(FirstSixKeys(device.get()), (ChordKeyCodes{KEY_F13, BTN_0, BTN_1, BTN_2, BTN_3, BTN_5}));
    EXPECT_EQ(FirstMissingKey(device.get(), ChordKeyCodes{BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5}), BTN_4);
    // 0 means that none of the six is missing; their order in the list does not matter.
    EXPECT_EQ(FirstMissingKey(device.get(), ChordKeyCodes{BTN_0, BTN_1, BTN_2, BTN_3, BTN_5, KEY_F13}), 0);
    // Five keys are too few for a chord pad. The spec is described again, because the earlier
    // description was built from all seven.
    pad.keys.resize(5);
    EXPECT_EQ(FirstSixKeys(Describe(pad).get()), std::nullopt);
}

}  // namespace
}  // namespace drev::testing
