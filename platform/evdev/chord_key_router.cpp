/*
 * Route takes a frame apart and settles each key event through Press, Release or the repeat rule,
 * all of which work on one Owner per device and key code. Two sets of counters are shared by the
 * devices: passedHolders_ for keys held through to the desktop, switchHolders_ for the six
 * switches. A press or release shows outside only when such a counter leaves 0 or returns to it.
 * Forget and ForgetAll send whatever a device still holds through the same Release, so the
 * counters come down again when a device goes.
 */
#include "chord_key_router.h"

#include <algorithm>
#include <optional>

namespace drev {

namespace {

// Shift is not in the list, so a chord key pressed with Shift held still closes its switch.
constexpr std::array<int, 6> ChordBlockingModifiers = {
    KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA,
};

bool IsReport(const input_event& event) { return event.type == EV_SYN && event.code == SYN_REPORT; }

input_event KeyRelease(int code) {
    input_event event{};
    event.type = EV_KEY;
    event.code = static_cast<__u16>(code);
    event.value = 0;
    return event;
}

}  // namespace

ChordKeyRouter::ChordKeyRouter(const RouterSettings& settings, ChordKeySwitches& switches)
    : settings_(settings), switches_(switches) {}

ChordKeyRouter::Outcome ChordKeyRouter::Route(int device, EventFrame frame, std::vector<input_event>& out) {
    Outcome outcome;
    DeviceKeys& keys = devices_.try_emplace(device).first->second;
    const std::size_t start = out.size();
    std::optional<input_event> scan;  // waits for the key it belongs to
    const auto flushScan = [&] {
        if (scan) out.push_back(*scan);
        scan.reset();
    };
    for (const input_event& event : frame) {
        // Reports are left out here and one is added at the end, so a frame whose keys were all
        // held back does not leave a bare report in out.
        if (IsReport(event)) continue;
        if (event.type == EV_MSC && event.code == MSC_SCAN) {
            flushScan();
            scan = event;
            continue;
        }
        // Codes from KEY_CNT up would index past the tables, so they skip the key rules and go on
        // like any other event.
        if (event.type == EV_KEY && event.code < KEY_CNT) {
            bool through = false;
            if (event.value == 1) through = Press(keys, event.code, outcome);
            else if (event.value == 0) through = Release(keys, event.code);
            else through = keys[event.code] == Owner::Passed;  // a repeat follows its press
            if (through) {
                flushScan();
                out.push_back(event);
            } else {
                scan.reset();
            }
            continue;
        }
        flushScan();
        out.push_back(event);
    }
    flushScan();
    // Cuts only what this frame appended; anything the caller had in out before stays.
    if (settings_.mode == RouterMode::ChordPad) out.resize(start);  // a pad's other events do nothing
    if (out.size() > start) out.push_back(!frame.empty() && IsReport(frame.back()) ? frame.back() : SynReport());
    return outcome;
}

// Settles the owner of a key going down. The toggle key is tested before the chord keys, so a code
// that is both only toggles.
bool ChordKeyRouter::Press(DeviceKeys& keys, int code, Outcome& outcome) {
    if (keys[code] != Owner::None) return false;  // already down: the kernel never sends this
    const int chord = ChordIndex(code);
    const bool pad = settings_.mode == RouterMode::ChordPad;
    if (!pad && settings_.toggleKey != 0 && code == settings_.toggleKey) {
        keys[code] = Owner::Toggle;
        chordMode_ = !chordMode_;
        outcome.toggled = true;
    } else if (chord >= 0 && (pad || (chordMode_ && !ModifierHeld()))) {
        keys[code] = Owner::Chord;
        HoldSwitch(chord, true);
    } else if (pad) {
        keys[code] = Owner::Ignored;
    } else {
        keys[code] = Owner::Passed;
    }
    // Runs after the owner is set, so the third key counts itself. Any owner but None will do,
    // which lets ignored keys of a pad take part.
    outcome.emergency = std::all_of(EmergencyKeys.begin(), EmergencyKeys.end(),
                                    [&keys](int key) { return keys[key] != Owner::None; });
    // Counts only passed keys: the first device to hold the key gives 1 and sends the press, a
    // second gives 2 and sends nothing.
    return keys[code] == Owner::Passed && ++passedHolders_[code] == 1;
}

// Goes by the owner noted at the press, not by the present mode: a chord key pressed in chord mode
// still opens its switch after the mode was turned off. A release without a noted press has owner
// None and goes nowhere.
bool ChordKeyRouter::Release(DeviceKeys& keys, int code) {
    const Owner owner = keys[code];
    keys[code] = Owner::None;
    if (owner == Owner::Chord) HoldSwitch(ChordIndex(code), false);
    return owner == Owner::Passed && --passedHolders_[code] == 0;
}

int ChordKeyRouter::ChordIndex(int code) const {
    const auto it = std::find(settings_.chordKeys.begin(), settings_.chordKeys.end(), code);
    return it == settings_.chordKeys.end() ? -1 : static_cast<int>(it - settings_.chordKeys.begin());
}

// index runs from 0 to 5, the switch number from 1 to 6. With A held on two devices the count goes
// 1, 2, 1, 0, and SetChordKey is called at the first and last step only.
void ChordKeyRouter::HoldSwitch(int index, bool down) {
    int& holders = switchHolders_[static_cast<std::size_t>(index)];
    const bool wasDown = holders > 0;
    holders = std::max(0, holders + (down ? 1 : -1));
    if (wasDown != (holders > 0)) switches_.SetChordKey(index + 1, holders > 0);
}

// The counters span the devices, so Ctrl held on one keyboard also blocks chords on another.
bool ChordKeyRouter::ModifierHeld() const {
    return std::any_of(ChordBlockingModifiers.begin(), ChordBlockingModifiers.end(),
                       [this](int code) { return passedHolders_[code] > 0; });
}

void ChordKeyRouter::ReleaseAll(DeviceKeys& keys, std::vector<input_event>& out) {
    for (int code = 0; code < KEY_CNT; ++code)
        if (keys[code] != Owner::None && Release(keys, code)) out.push_back(KeyRelease(code));
}

// The releases need the device's table, so it is erased after them. A device that never sent a
// frame has no table and nothing to release.
void ChordKeyRouter::Forget(int device, std::vector<input_event>& out) {
    const auto it = devices_.find(device);
    if (it == devices_.end()) return;
    const std::size_t start = out.size();
    ReleaseAll(it->second, out);
    devices_.erase(it);
    if (out.size() > start) out.push_back(SynReport());
}

void ChordKeyRouter::ForgetAll(std::vector<input_event>& out) {
    const std::size_t start = out.size();
    for (auto& [device, keys] : devices_) ReleaseAll(keys, out);
    devices_.clear();
    if (out.size() > start) out.push_back(SynReport());
}

}  // namespace drev
