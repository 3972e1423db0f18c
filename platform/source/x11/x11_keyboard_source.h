// --port keyboard:x11: the six chord keys (and the toggle key) of every
// keyboard of an X11 session, for every application, through XInput2.
//
// How the keys are taken:
//  - A passive grab of each of the seven keys on each physical keyboard
//    (the slave device, not the master keyboard), for every combination
//    of the modifiers the keymap's locks lock (Caps Lock, Num Lock, a
//    Level 5 lock...), found again whenever the keymap changes: with
//    Shift, Ctrl, Alt or Super held the keys reach the application as usual. The XTEST devices
//    (told by their device property "XTEST Device", never by name) are
//    never taken, so what this program types can never come back.
//  - A grabbed key's press takes the whole keyboard and stops it (a sync
//    grab) until this source holds it with a device grab, kept until every
//    key pressed on it is up again, so no key slips past and no release
//    escapes. Meanwhile the keyboard's other keys come here and are typed
//    on at once, in order, through XTest; those pressed after a chord's
//    last release wait for the poll tick that types the chord (as a rule
//    run at the release itself), so they follow it. A key whose release
//    went by all the same (pressed in the moment the keyboard was let go)
//    is let go when the keyboard says it is up.
//  - Space, Backspace and Enter are grabbed as well while the engine reads
//    them (Braille mode with a chosen table) and chord mode is on, and let
//    go again after the tick that ends it.
//  - The keyboard's auto-repeat of a chord key is ignored; keys typed on
//    through XTest repeat by themselves.
//  - A key whose grab another client holds when this source takes it (a
//    tool looking whether the key is free grabs it for an instant) is
//    tried again every RetryPeriodMs, RetryTimes times: taken as soon as
//    it is free; only a key still refused by then is told of.
//  - Keyboards plugged in later (or enabled, or attached to a master) are
//    taken too. A grabbed keyboard looks floating while it is held, so the
//    taken ones are remembered by id, never found again by listing.
//  - The rules of chord_key_router.h decide each key; a key keeps the route
//    of its press, so suspending, resuming and giving back the keys never
//    leave a press without its release in any application.
//
// Everything is given back by Stop, Pause, the destructor and
// ReleaseHeldKeys (a signal or an error): keys typed on and still held go
// up, every grab ends. Resume takes every keyboard again as Open did.
#pragma once

#include "platform/source/chord_key_router.h"
#include "platform/source/chord_key_source.h"
#include "platform/process/key_release_guard.h"
#include "platform/port/simulated/simulated_port.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace drev {

class X11KeyboardSource final : public ChordKeySource, public KeyHolder {
public:
    // Opens the display and takes the keys of every keyboard there is;
    // nullptr and one line when that cannot be done.
    static std::unique_ptr<X11KeyboardSource> Open(SimulatedKeyboardPort& wiring, ToggleKey toggle,
                                                   const char* displayName, std::string& error);
    ~X11KeyboardSource() override;

    X11KeyboardSource(const X11KeyboardSource&) = delete;
    X11KeyboardSource& operator=(const X11KeyboardSource&) = delete;

    void Start(SourceEvents& events) override;
    void Service(int fd) override;
    void AfterTick() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    std::string Where() const override { return "every keyboard of the X11 session"; }
    bool ChordModeOn() const override { return router_.ChordModeOn(); }
    bool SetChordModeOn(bool on) override;

    void ReleaseHeldKeys() noexcept override;

    static constexpr int RetryPeriodMs = 50;
    static constexpr int RetryTimes = 40;

    // The slave keyboards whose keys are taken, by XInput device id.
    std::vector<int> TakenKeyboards() const;

private:
    struct Keyboard {
        bool chordKeysTaken = false;  // the six keys' passive grabs are in place
        bool brailleKeysTaken = false;  // and those of space, Backspace and Enter
        bool held = false;            // the device grab is in place
        XDevice* queried = nullptr;   // for asking which of its keys are down
        Time lastEventTime = CurrentTime;
    };
    // A key event of another key, waiting for the tick that types the chord before it.
    struct WaitingKey {
        int device;
        KeyCode keycode;
        bool press;
    };

    X11KeyboardSource(Display* display, int xiOpcode, SimulatedKeyboardPort& wiring, ToggleKey toggle);
    bool Init(std::string& error);
    bool TakeEveryKeyboard();
    void ReadLockModifiers();
    void OnKeymapChanged();

    bool IsPhysicalKeyboard(int device);
    bool Take(int device);
    void Forget(int device);
    bool GrabKey(int device, unsigned evdevCode);
    void UngrabKey(int device, unsigned evdevCode);
    template <typename Keys>
    void TakeKeys(int device, const Keys& keys, bool take);
    void TakeChordKeys(bool take);
    void UpdateBrailleKeys();
    std::vector<unsigned> GrabbedCodes(const Keyboard& keyboard) const;
    void RetryRefusedSoon(const std::string& notice);
    void RetryRefused();
    void ArmRetryTimer(bool on) noexcept;
    void Hold(int device);
    bool PhysicallyDown(int device, unsigned evdevCode);
    void CheckHeldKeys();
    void LetGoOfIdleKeyboards();
    bool KeyEventsToRead();
    static Bool IsKeyEvent(Display* display, XEvent* event, XPointer self);

    void ReadEvents();
    void ReadQueuedEvents();
    void OnKey(const XIDeviceEvent& event);
    void OnRelease(int device, unsigned evdevCode);
    void OnHierarchy(const XIHierarchyEvent& event);
    void TypeOn(int device, KeyCode keycode, bool press);
    void SendKey(KeyCode keycode, bool press);
    void GiveEverythingBack() noexcept;

    Display* display_;
    int xiOpcode_;
    Window root_;
    Atom xtestProperty_;
    unsigned lockMasks_ = LockMask;      // the modifiers the keymap's locks lock
    unsigned numLockMask_ = 0;
    int xkbEventBase_ = -1;
    std::vector<XIGrabModifiers> modifierSets_;
    SimulatedKeyboardPort& wiring_;
    ToggleKey toggle_;
    ChordKeyRouter router_;
    std::map<int, Keyboard> keyboards_;
    std::set<int> unchecked_;  // keyboards held again whose held keys are to be checked
    std::map<KeyCode, int> typedOnDown_;  // keys this source holds down through XTest
    std::vector<WaitingKey> waiting_;
    std::set<std::pair<int, unsigned>> refused_;  // (device, evdev code) whose grab another client holds
    int retryTimer_ = -1;                         // a timerfd, armed while refused_ is tried again
    int retriesLeft_ = 0;
    std::string refusedNotice_;                   // told if a key is still refused at the last try
    bool chordAwaitingTick_ = false;
    unsigned ticksSeen_ = 0;  // AfterTick calls, to tell whether a release ticked at once
    bool keyEventQueued_ = false;
    bool reading_ = false;
    bool stopped_ = false;
    bool paused_ = false;  // everything given back until Resume
    SourceEvents* events_ = nullptr;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
