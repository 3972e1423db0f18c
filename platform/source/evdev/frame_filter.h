// What becomes of each frame read from a device the program has taken: its
// chord keys close the wiring's switches, and, from a PC keyboard, the rest
// goes on to the desktop through the program's virtual keyboard. No system
// calls: the source reads the frames and writes what comes out.
//
//  - PcKeyboardFilter: the rules every keyboard source shares
//    (chord_key_router.h) decide each key; what they pass on goes out
//    unchanged and in order, with the scan codes, repeats, unknown codes
//    and other events around it. A scan code (EV_MSC MSC_SCAN) right before
//    a key that is held back is held back with it. Several keyboards feed
//    one virtual keyboard: a key held on two of them goes down there once
//    and up when the last one lets it go.
//    A press of the emergency exit's keys is held back while another of
//    them is down (emergency_hold.h).
//  - ChordPadFilter: the six named keys close the switches A to F; the keys
//    named after them are space, Backspace and Enter while the engine reads
//    them (Braille mode with a chosen table), and nothing otherwise; the
//    pad's other keys and events go nowhere.
#pragma once

#include "platform/source/chord_key_router.h"
#include "platform/source/evdev/emergency_hold.h"
#include "platform/source/evdev/device/evdev_device.h"
#include "platform/source/evdev/device/evdev_key_names.h"
#include "platform/source/modifier_keys.h"
#include "platform/port/simulated/simulated_port.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace drev {

class FrameFilter {
public:
    virtual ~FrameFilter() = default;

    // One frame of `device` (any number that tells the devices apart).
    // Appends to `out` what goes on to the desktop: a whole frame ending in
    // SYN_REPORT, or nothing.
    virtual void Filter(int device, EventFrame frame, std::vector<input_event>& out) = 0;

    // The device is gone or given back: its chord keys open their switches
    // and the keys it held down on the virtual keyboard go up there (a
    // frame appended to `out`).
    virtual void Forget(int device, std::vector<input_event>& out) = 0;
    virtual void ForgetAll(std::vector<input_event>& out) = 0;

    virtual bool ChordModeOn() const = 0;
    // Switches chord mode as the toggle key does; false where there is
    // none (a chord pad's keys are always chord keys).
    virtual bool SetChordModeOn(bool on) = 0;
};

class PcKeyboardFilter final : public FrameFilter {
public:
    // `modifiers`: the keys that, held, let the six keys type their letters.
    PcKeyboardFilter(SimulatedKeyboardPort& wiring, unsigned toggleEvdevCode, ModifierKeys modifiers);

    void Filter(int device, EventFrame frame, std::vector<input_event>& out) override;
    void Forget(int device, std::vector<input_event>& out) override;
    void ForgetAll(std::vector<input_event>& out) override;
    bool ChordModeOn() const override { return router_.ChordModeOn(); }
    bool SetChordModeOn(bool on) override {
        router_.SetChordModeOn(on);
        return true;
    }

private:
    bool Through(int device, const input_event& key);
    bool ModifierHeld() const;
    void ReleaseOnVirtualKeyboard(unsigned code, std::vector<input_event>& out);

    SimulatedKeyboardPort& wiring_;
    ModifierKeys modifiers_;
    EmergencyHold emergency_;
    std::vector<input_event> held_;  // the frame as the emergency exit lets it go on
    ChordKeyRouter router_;
    std::array<std::uint8_t, KEY_CNT> holders_{};  // keyboards holding each key down on the virtual keyboard
};

class ChordPadFilter final : public FrameFilter {
public:
    ChordPadFilter(SimulatedKeyboardPort& wiring, const ChordKeyCodes& chordKeys);

    void Filter(int device, EventFrame frame, std::vector<input_event>& out) override;
    void Forget(int device, std::vector<input_event>& out) override;
    void ForgetAll(std::vector<input_event>& out) override;
    bool ChordModeOn() const override { return true; }
    bool SetChordModeOn(bool) override { return false; }

private:
    SimulatedKeyboardPort& wiring_;
    ChordKeyCodes chordKeys_;
    std::map<int, KeyTable<bool>> held_;  // device -> chord keys it holds down
};

}  // namespace drev
