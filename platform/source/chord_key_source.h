// A source of chord keys: anything other than a wired keyboard on a port
// that presses the six chord keys. Every source closes and opens the
// switches of the simulated wiring (SimulatedKeyboardPort), so the chord
// engine scans it like the real port and never knows where the keys came
// from. The wiring itself tells the poll timer when a switch changes
// (SimulatedKeyboardPort::SetChangeListener), so no source can forget to.
//
// The sources, one file each:
//   practice keyboard  platform/source/practice/practice_keyboard: six PC keys in
//                      this program's own windows (a Qt event filter)
//   keyboard:x11       x11_keyboard_source: six PC keys on every keyboard
//                      of the X11 session (XInput2 grabs)
//   keyboard:evdev,    platform/source/evdev/evdev_chord_source: six PC keys on
//   evdev:DEVICE       every keyboard in /dev/input, or a chord pad's six
//                      keys (input devices taken with EVIOCGRAB)
//
// A source lives on the program's one thread. It is watched through file
// descriptors: it asks for them with SourceEvents::WatchFd and is served
// with Service(fd) when one is readable. Sources that are not (the practice
// keyboard, which sees Qt's own key events) simply never ask.
#pragma once

#include "platform/source/pc_keys.h"

#include <string>

namespace drev {

// What a source tells the program.
class SourceEvents {
public:
    virtual ~SourceEvents() = default;
    // From now on call Service(fd) each time fd is readable...
    virtual void WatchFd(int fd) = 0;
    // ...until this (before the source closes fd).
    virtual void UnwatchFd(int fd) = 0;
    // The toggle key suspended chord mode (on false: the six keys type
    // their own letters) or resumed it (on true).
    virtual void ChordModeChanged(bool on) = 0;
    // Something the user should know that changes nothing for the
    // program (a device came or went): one line.
    virtual void Notice(const std::string& line) = 0;
    // The source can deliver no more keys: one line saying what happened
    // and what to do. The program ends.
    virtual void Failed(const std::string& line) = 0;
};

class ChordKeySource {
public:
    // Gives every key back: no switch stays closed, no key taken from
    // another application stays held, nothing stays grabbed. Reports
    // nothing more: the events given to Start may be gone by then.
    virtual ~ChordKeySource() = default;

    // Starts taking the keys, reporting to events from now on (events
    // outlives the source).
    virtual void Start(SourceEvents& events) = 0;

    // A descriptor asked for with WatchFd is readable.
    virtual void Service(int fd) = 0;

    // The engine has just run a poll tick (and typed what it had to). A
    // source that holds back the keys pressed after a chord's release
    // until the chord is typed, so that they arrive after it, lets them go.
    virtual void AfterTick() {}

    // The program no longer polls (its main window was closed): gives
    // every key back as the destructor does, and unwatches its descriptors.
    virtual void Stop() = 0;

    // The program is about to stop (SIGTSTP) or its login session is no
    // longer the active one: gives every key and device back as Stop does,
    // but stays ready to take them again with Resume. A source that takes
    // nothing from other applications (the practice keyboard) has nothing
    // to do.
    virtual void Pause() {}

    // Takes the keys again after Pause, on the same rules as Start (a
    // device only while none of its keys is down). Pauses for different
    // reasons nest: each Pause wants its own Resume, and the keys are
    // taken again at the last; a Resume without a Pause does nothing.
    virtual void Resume() {}

    // Where the six keys are taken, for the start-up line: "the PC
    // keyboard", "every keyboard of the X11 session".
    virtual std::string Where() const = 0;

    virtual bool ChordModeOn() const = 0;

    // Switches chord mode as the toggle key does (the tray menu's "Chord
    // keys"), telling ChordModeChanged; false for a source that has no
    // toggle key (a chord pad).
    virtual bool SetChordModeOn(bool) { return false; }

    // Takes another toggle key from now on (the settings window); false for
    // a source that cannot change it while it runs.
    virtual bool SetToggleKey(const ToggleKey&) { return false; }
};

}  // namespace drev
