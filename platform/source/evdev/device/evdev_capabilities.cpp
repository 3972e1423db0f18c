/*
 * Answers what a device is fit for from its libevdev description alone, without reading events or
 * keeping anything between calls. The key list of KeysOf is what FirstSixKeys cuts down to a pad's
 * chord keys, while the pointer and own-keyboard tests feed KindOfKeyboard, where the first reason
 * to refuse decides.
 */
#include "platform/source/evdev/device/evdev_capabilities.h"

#include "platform/source/pc_keys.h"
#include "platform/typer/uinput/virtual_keyboard_name.h"

#include <linux/input.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace drev {

std::vector<int> KeysOf(const libevdev* device) {
    std::vector<int> keys;
    for (int code = 0; code < KEY_CNT; ++code)
        if (libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code))) keys.push_back(code);
    return keys;
}

bool HasPointerAxes(const libevdev* device) {
    return libevdev_has_event_type(device, EV_REL) || libevdev_has_event_type(device, EV_ABS);
}

bool IsOwnVirtualKeyboard(const libevdev* device) {
    const char* name = libevdev_get_name(device);
    return libevdev_get_id_bustype(device) == BUS_VIRTUAL && name != nullptr &&
           std::string_view(name).starts_with(VirtualKeyboardName);
}

KeyboardKind KindOfKeyboard(const libevdev* device, std::optional<bool> madeBySoftware) {
    const bool sixKeys = std::all_of(PcChordKeys.begin(), PcChordKeys.end(), [device](const PcChordKey& key) {
        return libevdev_has_event_code(device, EV_KEY, key.evdevCode) != 0;
    });
    if (!sixKeys) return KeyboardKind::NoChordKeys;
    const bool virtualBus = libevdev_get_id_bustype(device) == BUS_VIRTUAL;
    // A known answer outranks the bus: a virtio keyboard passed with false goes on to the pointer
    // test, while the same device with no answer counts as Virtual. The name test still catches
    // this program's own keyboard when false was passed.
    if (madeBySoftware.value_or(virtualBus) || IsOwnVirtualKeyboard(device)) return KeyboardKind::Virtual;
    return HasPointerAxes(device) ? KeyboardKind::Pointer : KeyboardKind::ChordKeyboard;
}

int FirstMissingKey(const libevdev* device, const ChordKeyCodes& wanted) {
    // Code 0 marks a slot nobody named, so it is skipped; that also leaves 0 free to mean "none
    // missing".
    for (int code : wanted)
        if (code != 0 && !libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code))) return code;
    return 0;
}

std::optional<ChordKeyCodes> FirstSixKeys(const libevdev* device) {
    const std::vector<int> keys = KeysOf(device);
    ChordKeyCodes first{};
    if (keys.size() < ChordKeyCount) return std::nullopt;
    // Fills the first six slots only; the three for space, Backspace and Enter stay 0, not named.
    std::copy_n(keys.begin(), ChordKeyCount, first.begin());
    return first;
}

std::string DeviceIdentity(const libevdev* device) {
    const char* name = libevdev_get_name(device);
    char ids[32];
    std::snprintf(ids, sizeof ids, "%04x:%04x", static_cast<unsigned>(libevdev_get_id_vendor(device)) & 0xFFFF,
                  static_cast<unsigned>(libevdev_get_id_product(device)) & 0xFFFF);
    return "\"" + std::string(name != nullptr ? name : "") + "\" (vendor:product " + ids + ")";
}

}  // namespace drev
