// The emergency exit's keys, Backspace, Escape and Enter, held together on
// one device, end the program. So that they do not first delete a
// character and run a half-typed command, a press of one of them while
// another of them is down is held back; it goes on only once the exit can
// no longer follow: one of the three is let go, or another key is pressed.
// The first of them goes on at once, as the everyday key it is.
#pragma once

#include "platform/source/evdev/device/evdev_device.h"

#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace drev {

inline constexpr std::array<int, 3> EmergencyKeys = {KEY_BACKSPACE, KEY_ESC, KEY_ENTER};
inline constexpr std::string_view EmergencyKeysText = "Backspace+Escape+Enter";

class EmergencyHold {
public:
    // The frame of `device` as it goes on (appended to `out`, SYN_REPORT
    // included): presses held back are left out, and come back in front of
    // the event that shows the exit will not follow.
    void Filter(int device, EventFrame frame, std::vector<input_event>& out);
    // The device is gone or given back: what it held back never happened.
    void Forget(int device) { held_.erase(device); }
    void ForgetAll() { held_.clear(); }

private:
    struct Device {
        std::array<bool, EmergencyKeys.size()> down{};
        std::vector<input_event> heldBack;  // presses, in order
    };
    std::map<int, Device> held_;
};

}  // namespace drev
