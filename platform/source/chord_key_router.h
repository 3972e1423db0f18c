// What a keyboard source does with each key of the keyboards it has taken:
// the rules that every keyboard source shares, apart from any system.
//
//  - The six chord keys (pc_keys.h) pressed with no modifier held, or with
//    only Caps Lock or Num Lock on, close the wiring's switches while chord
//    mode is on. With Shift, Ctrl, Alt or Super held, or while chord mode is
//    suspended, they go on to the focused application.
//  - Space, Backspace and Enter (either Enter), with no modifier held, are
//    the Braille keyboard's own keys while the engine reads them (Braille
//    mode with a chosen table) and chord mode is on: the source hands each
//    press to the engine (SimulatedKeyboardPort::PressBrailleKey, which
//    may run a tick that types), the key itself goes nowhere; its repeats
//    go nowhere either.
//  - The toggle key's press, with the same modifiers as a chord key,
//    suspends or resumes chord mode; the key itself goes nowhere.
//  - Every other key goes on to the focused application.
//  - A key keeps the route of its press until it is released: a chord key
//    held while chord mode is suspended still opens its switch, and a key
//    passed on is released where it was pressed. So switching modes, or
//    taking and giving back a keyboard, never leaves a press without its
//    release. A release whose press was never seen (the key was already
//    down when the keyboard was taken) goes on to the application.
//  - Repeats of a key that went on to the application go on; the
//    keyboard's repeats of chord keys and the toggle key go nowhere (the
//    engine has its own repeat).
//  - A chord key held on two keyboards at once closes its switch until the
//    last of them lets go.
//
// Devices are told apart by any number the source gives them.
#pragma once

#include "engine/chord_tables.h"
#include "platform/source/pc_keys.h"
#include "platform/port/simulated/simulated_port.h"

#include <map>
#include <utility>
#include <vector>

namespace drev {

class ChordKeyRouter {
public:
    enum class Route {
        Chord,   // closes or opens a switch of the wiring
        Toggle,  // the toggle key: its press switched chord mode
        Braille, // a Braille keyboard's space, Backspace or Enter: the source hands its press to the engine
        Pass,    // goes on to the focused application
        Drop,    // goes nowhere
    };

    // A chord key's release opens its switch through the wiring's own rule
    // (SimulatedKeyboardPort::ReleaseSwitch): the chord is everything held
    // between its first press and its last release, whatever the scans
    // found. A device forgotten opens its switches at once.
    ChordKeyRouter(SimulatedKeyboardPort& wiring, unsigned toggleEvdevCode);

    // modifierHeld: a modifier other than Caps Lock and Num Lock is down.
    Route Press(int device, unsigned evdevCode, bool modifierHeld);
    // A repeat takes the route of its key's press; one whose press was
    // never seen goes nowhere if its press would be taken here.
    Route Repeat(int device, unsigned evdevCode, bool modifierHeld);
    Route Release(int device, unsigned evdevCode);

    // Whether a press of this key now would be a chord key, a Braille key
    // or the toggle.
    bool Takes(unsigned evdevCode, bool modifierHeld) const;

    bool ChordModeOn() const { return chordModeOn_; }
    // As the toggle key does, from elsewhere (the tray menu).
    void SetChordModeOn(bool on) { chordModeOn_ = on; }
    // Another toggle key from the next press on (the settings window).
    void SetToggleCode(unsigned evdevCode) { toggleCode_ = evdevCode; }

    // Whether a key whose press was routed here is still down on the device.
    bool AnyKeyHeld(int device) const;
    // Those keys.
    std::vector<unsigned> KeysHeld(int device) const;

    // The device is gone or given back: its chord keys open their switches.
    // Returns the keys passed on that are still down, which the source must
    // release in the application.
    std::vector<unsigned> ForgetDevice(int device);

    // Every device forgotten: (device, key) of each key passed on and still down.
    std::vector<std::pair<int, unsigned>> ForgetAll();

private:
    void ReleaseChordKey(int chordKey, bool atOnce);

    SimulatedKeyboardPort& wiring_;
    unsigned toggleCode_;
    bool chordModeOn_ = true;
    std::map<int, std::map<unsigned, Route>> held_;  // device -> key -> route of its press
    KeyTable<int> holders_{};                         // per chord key: devices holding it
};

}  // namespace drev
