// What an input device offers, read from its libevdev description: which
// devices count as a PC keyboard to take, the keys a chord pad has, and
// this program's own virtual keyboard, which is never read.
#pragma once

#include "platform/source/evdev/device/evdev_key_names.h"

#include <libevdev/libevdev.h>

#include <optional>
#include <string>
#include <vector>

namespace drev {

// Keys and buttons of the device, in code order.
std::vector<int> KeysOf(const libevdev* device);

// Relative or absolute axes: a mouse, a touchpad, a joystick's sticks.
bool HasPointerAxes(const libevdev* device);

// The virtual keyboard this program (or another copy of it) types through.
bool IsOwnVirtualKeyboard(const libevdev* device);

// What --port keyboard:evdev makes of a device. A keyboard is taken for
// chords when it has the six keys F D S J K L, no pointer axes on the same
// node, and is a real device: a virtual one (another remapper's, a remote
// desktop's or on-screen keyboard's, this program's own) is left alone, so
// that two programs that take keyboards never feed each other's output
// around. `madeBySoftware`: whether the kernel made it for a program
// (uinput), whatever bus it claims; when that cannot be told, the virtual
// bus counts instead. A virtual machine's virtio keyboard is on the
// virtual bus but is the user's own keyboard, not made by software.
enum class KeyboardKind { ChordKeyboard, NoChordKeys, Pointer, Virtual };
KeyboardKind KindOfKeyboard(const libevdev* device, std::optional<bool> madeBySoftware);

// The first requested key the device lacks, or 0 when it has them all.
int FirstMissingKey(const libevdev* device, const ChordKeyCodes& wanted);

// A chord pad's keys when none are named: its first six keys or buttons in
// code order. Nothing when it has fewer than six.
std::optional<ChordKeyCodes> FirstSixKeys(const libevdev* device);

// "name" (bus:vendor:product), for messages.
std::string DeviceIdentity(const libevdev* device);

}  // namespace drev
