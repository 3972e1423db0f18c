/*
 * Passes a device's events on frame by frame, keeping back a second or third emergency press until
 * it proves to be ordinary typing. State is kept per device number, so keys on two keyboards never
 * add up to one combination. What waits survives from one Filter call to the next, until a later
 * event or Forget clears it.
 */
#include "platform/source/evdev/emergency_hold.h"

#include <algorithm>

namespace drev {

namespace {

// Which of the three keys the event is, or -1.
int EmergencyIndex(const input_event& event) {
    if (event.type != EV_KEY) return -1;
    const auto it = std::find(EmergencyKeys.begin(), EmergencyKeys.end(), event.code);
    return it == EmergencyKeys.end() ? -1 : static_cast<int>(it - EmergencyKeys.begin());
}

}  // namespace

void EmergencyHold::Filter(int device, EventFrame frame, std::vector<input_event>& out) {
    Device& state = held_[device];
    const auto letGo = [&] {
        out.insert(out.end(), state.heldBack.begin(), state.heldBack.end());
        state.heldBack.clear();
    };
    for (const input_event& event : frame) {
        const int index = EmergencyIndex(event);
        if (index < 0) {
            // Only a fresh press flushes; other keys' releases and repeats, and SYN events, pass
            // by what waits.
            if (event.type == EV_KEY && event.value == 1) letGo();
            out.push_back(event);
            continue;
        }
        const auto i = static_cast<std::size_t>(index);
        const bool heldBack = std::any_of(state.heldBack.begin(), state.heldBack.end(),
                                          [&event](const input_event& press) { return press.code == event.code; });
        if (event.value == 2) {
            if (!heldBack) out.push_back(event);  // a held-back key's repeats never happened
            continue;
        }
        if (event.value == 1) {
            // Asked before this key is marked down, so a first press does not count itself.
            // Backspace down goes on, Escape down waits; Backspace up then sends Escape's press,
            // followed by Backspace's release.
            const bool another = std::any_of(state.down.begin(), state.down.end(), [](bool down) { return down; });
            state.down[i] = true;
            if (another && !heldBack) state.heldBack.push_back(event);
            else if (!another) out.push_back(event);
            continue;
        }
        state.down[i] = false;
        letGo();
        out.push_back(event);
    }
}

}  // namespace drev
