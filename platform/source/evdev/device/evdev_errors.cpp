/*
 * Puts together the text of device errors and returns it, printing nothing. EvdevError joins what
 * was attempted, the device, the system's reason and, where the table has a row for the case,
 * advice. The other functions fill the device and its keys into fixed sentences, listing keys
 * through Listed.
 */
#include "platform/source/evdev/device/evdev_errors.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace drev {

namespace {

// One piece of advice, used only when step, use and error all match. The text is a view, so it
// must point at something that lives as long as the table, as string literals do.
struct Fix {
    EvdevStep step;
    EvdevUse use;
    int error;
    std::string_view text;
};

constexpr std::string_view NotThere =
    "plug the device in, and check its name with 'ls -l /dev/input/by-id/'";
// The rule's file name is written out here as well as in ChordPadRuleName, so a change to one
// needs the other.
constexpr std::string_view PadAccess =
    "give your login this one device with the udev rule 70-drev-keyboard-chord-pad.rules "
    "(fill in its vendor and product as the README says), then unplug it and plug it in again";
constexpr std::string_view KeyboardAccess =
    "join the group input with 'sudo adduser $USER input' and log in again (members of that "
    "group can read everything typed on every keyboard)";
constexpr std::string_view NoEventDevice =
    "it is no input event device: name one of /dev/input/by-id/*-event-* or /dev/input/event*";
constexpr std::string_view Remapper =
    "another remapper (keyd, kanata, interception-tools, evremap...) holds it: stop that "
    "program or leave this device out of its configuration";
constexpr std::string_view Unplugged = "it was unplugged, or the machine was suspended";

// Not every case has a row: a Keyboard whose Open fails with ENOENT gets the system's reason and
// no advice. Access errors are listed per use because a pad is opened up by a rule for one device
// and keyboards by a group.
constexpr std::array Fixes{
    Fix{EvdevStep::Open, EvdevUse::ChordPad, ENOENT, NotThere},
    Fix{EvdevStep::Open, EvdevUse::ChordPad, ENODEV, NotThere},
    Fix{EvdevStep::Open, EvdevUse::ChordPad, ENXIO, NotThere},
    Fix{EvdevStep::Open, EvdevUse::ChordPad, EACCES, PadAccess},
    Fix{EvdevStep::Open, EvdevUse::ChordPad, EPERM, PadAccess},
    Fix{EvdevStep::Open, EvdevUse::Keyboard, EACCES, KeyboardAccess},
    Fix{EvdevStep::Open, EvdevUse::Keyboard, EPERM, KeyboardAccess},
    Fix{EvdevStep::Describe, EvdevUse::ChordPad, ENOTTY, NoEventDevice},
    Fix{EvdevStep::Describe, EvdevUse::ChordPad, EINVAL, NoEventDevice},
    Fix{EvdevStep::Grab, EvdevUse::ChordPad, EBUSY, Remapper},
    Fix{EvdevStep::Grab, EvdevUse::Keyboard, EBUSY, Remapper},
    Fix{EvdevStep::Read, EvdevUse::ChordPad, ENODEV, Unplugged},
    Fix{EvdevStep::Read, EvdevUse::Keyboard, ENODEV, Unplugged},
    Fix{EvdevStep::List, EvdevUse::Keyboard, ENOENT, "this system shows no input devices"},
    Fix{EvdevStep::List, EvdevUse::Keyboard, EACCES, KeyboardAccess},
};

// Each phrase ends in a blank because the device name is appended directly after it.
std::string_view Attempt(EvdevStep step) {
    switch (step) {
    case EvdevStep::Open: return "cannot open ";
    case EvdevStep::Describe: return "cannot use ";
    case EvdevStep::Grab: return "cannot take ";
    case EvdevStep::Read: return "cannot read ";
    case EvdevStep::List: return "cannot list the input devices in ";
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can still
    // warn when a new step lacks its case.
    return "cannot use ";
}

std::string Listed(const std::vector<int>& keys) {
    std::string names;
    // The blank goes before every name but the first: codes 30 and 31 give "KEY_A KEY_S".
    for (int code : keys) names += (names.empty() ? "" : " ") + KeyName(code);
    return names.empty() ? "none" : names;
}

}  // namespace

// Grab, Keyboard, "/dev/input/event3" and EBUSY give "cannot take /dev/input/event3: Device or
// resource busy; another remapper (...) holds it: ...". Calls that return negative errno values
// must be negated first, as EvdevDevice does, or neither strerror nor the table would recognise
// the error.
std::string EvdevError(EvdevStep step, EvdevUse use, std::string_view device, int error) {
    std::string message{Attempt(step)};
    message += device;
    message += ": ";
    message += std::strerror(error);
    for (const Fix& fix : Fixes)
        if (fix.step == step && fix.use == use && fix.error == error) {
            message += "; ";
            message += fix.text;
            // The first matching row wins, so a second row for the same three values would never
            // be seen.
            break;
        }
    return message;
}

std::string MissingKeyError(std::string_view device, std::string_view identity, int missing,
                            const std::vector<int>& keys) {
    return std::string(device) + " " + std::string(identity) + " has no key " + KeyName(missing) +
           "; its keys are: " + Listed(keys) + "; name six of them with --keys";
}

std::string TooFewKeysError(std::string_view device, std::string_view identity,
                            const std::vector<int>& keys) {
    // A device without keys reads "has 0 keys (none)", since Listed never returns an empty text.
    return std::string(device) + " " + std::string(identity) + " has " + std::to_string(keys.size()) +
           " keys (" + Listed(keys) + "); a chord pad needs six: name another device";
}

std::string OwnDeviceError(std::string_view device) {
    return std::string(device) +
           " is this program's own virtual keyboard; name the chord pad's device from "
           "'ls -l /dev/input/by-id/'";
}

std::string KeysHeldError(std::string_view device) {
    return "a key of " + std::string(device) +
           " stays held down, and taking it now would leave that key stuck; let go of every "
           "key and start again";
}

// The conditions named here mirror KindOfKeyboard, and the six letters are spelled out, so both
// must follow a change of the rules there.
std::string NoKeyboardError() {
    return "no keyboard to take: no device in /dev/input has the keys F D S J K L without a "
           "pointer; plug a keyboard in, or use --port keyboard:x11 in an X11 session";
}

}  // namespace drev
