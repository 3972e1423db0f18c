// The one-line messages about input devices: the device, the reason and
// what to do about it.
#pragma once

#include "platform/source/evdev/device/evdev_key_names.h"

#include <string>
#include <string_view>
#include <vector>

namespace drev {

// What the device was to be: a chord pad named on the command line, or one
// of the PC keyboards. Access is granted differently to each.
enum class EvdevUse { ChordPad, Keyboard };

enum class EvdevStep {
    Open,      // open(2) of the event device
    Describe,  // its name and capabilities
    Grab,      // EVIOCGRAB
    Read,      // read(2) of its events
    List,      // the directory of event devices
};

inline constexpr std::string_view ChordPadRuleName = "70-drev-keyboard-chord-pad.rules";

// error is a positive errno value.
std::string EvdevError(EvdevStep step, EvdevUse use, std::string_view device, int error);

// A chord pad without a key asked for with --keys.
std::string MissingKeyError(std::string_view device, std::string_view identity, int missing,
                            const std::vector<int>& keys);
// A chord pad with fewer than six keys and no --keys.
std::string TooFewKeysError(std::string_view device, std::string_view identity,
                            const std::vector<int>& keys);
// The device named is this program's own virtual keyboard.
std::string OwnDeviceError(std::string_view device);
// A key was still down after waiting for it to go up.
std::string KeysHeldError(std::string_view device);
// No device under /dev/input is a keyboard to take.
std::string NoKeyboardError();

}  // namespace drev
