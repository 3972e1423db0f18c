// Decides, event by event, where the keys of the devices taken go: to the
// chord keyboard's switches, through the program's virtual keyboard to the
// desktop, or nowhere. No system calls: the sources read the frames and
// write what comes out.
//
// A key's fate is settled when it goes down, and its repeats and release
// follow it, so every press that reaches the desktop gets its release and
// no switch stays closed:
//
//  - A chord pad: the six chord keys close the switches A to F; every other
//    key does nothing.
//  - The PC keyboard: the six chord keys close the switches while chord mode
//    is on and no Ctrl, Alt or Super key is held; the toggle key switches
//    chord mode and goes nowhere; everything else (other keys, the chord
//    keys otherwise, scan codes, repeats, unknown codes, any other event)
//    goes through unchanged and in order. A scan code (EV_MSC MSC_SCAN)
//    right before a key that is held back is held back with it.
//  - On both, Backspace, Escape and Enter held together on one device is
//    the emergency sequence: the source gives everything back and ends.
//
// Several keyboards feed one virtual keyboard: a key held on two of them is
// pressed there once and released when the last one lets it go.
#pragma once

#include "evdev_device.h"
#include "evdev_key_names.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace drev {

// The chord keyboard's six switches, as the sources close them.
class ChordKeySwitches {
public:
    virtual ~ChordKeySwitches() = default;
    // key is 1 (A) to 6 (F).
    virtual void SetChordKey(int key, bool down) = 0;
};

enum class RouterMode { ChordPad, Keyboard };

struct RouterSettings {
    RouterMode mode = RouterMode::Keyboard;
    ChordKeyCodes chordKeys{};
    int toggleKey = 0;  // 0: none
};

// The emergency sequence, held together on one device.
inline constexpr std::array<int, 3> EmergencyKeys = {KEY_BACKSPACE, KEY_ESC, KEY_ENTER};
inline constexpr const char* EmergencyKeysText = "Backspace+Escape+Enter";

class ChordKeyRouter {
public:
    ChordKeyRouter(const RouterSettings& settings, ChordKeySwitches& switches);

    struct Outcome {
        bool toggled = false;    // chord mode was switched
        bool emergency = false;  // the emergency sequence is down
    };

    // One frame of `device` (any number that tells the devices apart).
    // Appends to `out` what goes to the desktop: a whole frame ending in
    // SYN_REPORT, or nothing.
    Outcome Route(int device, EventFrame frame, std::vector<input_event>& out);

    // The device is gone or given back: its chord keys let go of their
    // switches, and the keys it held through the virtual keyboard are
    // released there (a frame appended to `out`).
    void Forget(int device, std::vector<input_event>& out);
    void ForgetAll(std::vector<input_event>& out);

    bool ChordMode() const { return chordMode_; }
    void SetChordMode(bool on) { chordMode_ = on; }

private:
    enum class Owner : std::uint8_t { None, Passed, Chord, Toggle, Ignored };
    using DeviceKeys = std::array<Owner, KEY_CNT>;

    bool Press(DeviceKeys& keys, int code, Outcome& outcome);  // true: goes through
    bool Release(DeviceKeys& keys, int code);
    int ChordIndex(int code) const;
    void HoldSwitch(int index, bool down);
    bool ModifierHeld() const;
    void ReleaseAll(DeviceKeys& keys, std::vector<input_event>& out);

    RouterSettings settings_;
    ChordKeySwitches& switches_;
    bool chordMode_ = true;
    std::map<int, DeviceKeys> devices_;
    std::array<std::uint8_t, KEY_CNT> passedHolders_{};  // devices holding each key through
    std::array<int, 6> switchHolders_{};
};

}  // namespace drev
