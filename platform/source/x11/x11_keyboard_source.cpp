#include "platform/source/x11/x11_keyboard_source.h"

#include "platform/x11/x_display.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace drev {
namespace {

// X keycodes of an evdev server are the Linux key codes plus 8.
constexpr unsigned XkbKeycodeOffset = 8;

KeyCode KeycodeOf(unsigned evdevCode) { return static_cast<KeyCode>(evdevCode + XkbKeycodeOffset); }
unsigned EvdevCodeOf(int keycode) { return keycode > 8 ? static_cast<unsigned>(keycode) - XkbKeycodeOffset : 0; }

// A device that vanishes between its hierarchy event and our request makes
// the server answer BadDevice; Xlib's default would end the program.
// Errors on the source's own connection are therefore let pass; any other
// goes to the handler that was there before.
Display* sourceDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int IgnoreOwnErrors(Display* display, XErrorEvent* error) {
    if (display == sourceDisplay) return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

constexpr const char* TakenElsewhereNotice = "another program has taken some of the chord keys; those keys may not work";

// XI_KeyPress and XI_KeyRelease, for grabs.
struct KeyEventMask {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{};
    explicit KeyEventMask(int device) {
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        mask = {device, static_cast<int>(sizeof bits), bits};
    }
};

// The modifiers that the keymap's lock keys lock: Caps Lock's, Num Lock's,
// and a Level 3 or Level 5 lock's, which locks the modifier that level's
// shift key sets (an XKB level lock key has no modifier of its own).
unsigned LockModifiers(Display* display) {
    struct Lock {
        KeySym lock;
        KeySym setsAsTheShift;  // NoSymbol: the lock key's own modifier
    };
    constexpr Lock Locks[] = {
        {XK_Caps_Lock, NoSymbol},           {XK_Shift_Lock, NoSymbol},          {XK_Num_Lock, NoSymbol},
        {XK_Scroll_Lock, NoSymbol},         {XK_Kana_Lock, NoSymbol},
        {XK_ISO_Level3_Lock, XK_ISO_Level3_Shift}, {XK_ISO_Level5_Lock, XK_ISO_Level5_Shift},
    };
    unsigned locks = LockMask;
    for (const Lock& lock : Locks) {
        if (XKeysymToKeycode(display, lock.lock) == 0) continue;
        locks |= XkbKeysymToModifiers(display, lock.lock);
        if (lock.setsAsTheShift != NoSymbol) locks |= XkbKeysymToModifiers(display, lock.setsAsTheShift);
    }
    return locks & 0xFF;
}

// Every combination of those modifiers, none included: a grab for each, so
// that a chord key is taken whichever locks are on.
std::vector<XIGrabModifiers> EveryCombinationOf(unsigned locks) {
    std::vector<XIGrabModifiers> sets;
    for (unsigned subset = locks;; subset = (subset - 1) & locks) {
        sets.push_back({static_cast<int>(subset), 0});
        if (subset == 0) break;
    }
    return sets;
}

}  // namespace

std::unique_ptr<X11KeyboardSource> X11KeyboardSource::Open(SimulatedKeyboardPort& wiring, ToggleKey toggle,
                                                           const char* displayName, std::string& error) {
    Display* display = OpenXDisplay(displayName, error);
    if (display == nullptr && !error.empty()) return nullptr;  // a server that does not answer
    if (display == nullptr) {
        const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
        error = name == nullptr || *name == '\0'
                    ? "no X display: DISPLAY is not set; keyboard:x11 needs an X11 session"
                    : std::string("cannot open the X display \"") + name + "\"; check DISPLAY";
        return nullptr;
    }
    int xiOpcode = 0, event = 0, errorBase = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &errorBase) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        error = std::string("the X display \"") + DisplayString(display) +
                "\" lacks the XInput 2 extension that taking its keys needs";
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<X11KeyboardSource> source(new X11KeyboardSource(display, xiOpcode, wiring, toggle));
    if (!source->Init(error)) return nullptr;
    return source;
}

X11KeyboardSource::X11KeyboardSource(Display* display, int xiOpcode, SimulatedKeyboardPort& wiring,
                                     ToggleKey toggle)
    : display_(display),
      xiOpcode_(xiOpcode),
      root_(DefaultRootWindow(display)),
      xtestProperty_(XInternAtom(display, "XTEST Device", False)),
      wiring_(wiring),
      toggle_(toggle),
      router_(wiring, toggle.evdevCode) {
    sourceDisplay = display_;
    previousHandler = XSetErrorHandler(IgnoreOwnErrors);
}

bool X11KeyboardSource::Init(std::string& error) {
    // A new keymap (setxkbmap, another layout) may move the locks.
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
        const unsigned changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display_, XkbUseCoreKbd, changes, changes);
    } else {
        xkbEventBase_ = -1;
    }
    ReadLockModifiers();

    // Keyboards that come later are heard of.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask hierarchy{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, root_, &hierarchy, 1);

    if (!TakeEveryKeyboard()) {
        std::string letters;
        for (const PcChordKey& key : PcChordKeys) letters += std::string(1, key.letter) + " ";
        error = "the keys " + letters + "or " + std::string(toggle_.shown) +
                " are taken by another program already (is drev-keyboard running?); close it, or "
                "choose another toggle key with --toggle-key";
        return false;
    }
    return true;
}

void X11KeyboardSource::ReadLockModifiers() {
    lockMasks_ = LockModifiers(display_);
    numLockMask_ = XkbKeysymToModifiers(display_, XK_Num_Lock) & 0xFF;
    modifierSets_ = EveryCombinationOf(lockMasks_);
}

// The keymap changed (setxkbmap, xmodmap, another layout): the locks may
// sit on other modifiers now, so every passive grab is made again for them.
void X11KeyboardSource::OnKeymapChanged() {
    const unsigned before = lockMasks_;
    std::vector<XIGrabModifiers> oldSets = modifierSets_;
    ReadLockModifiers();
    if (lockMasks_ == before || paused_) return;
    std::vector<XIGrabModifiers> newSets = std::exchange(modifierSets_, oldSets);
    for (auto& [device, keyboard] : keyboards_)
        for (const unsigned code : GrabbedCodes(keyboard)) UngrabKey(device, code);
    modifierSets_ = std::move(newSets);
    for (auto& [device, keyboard] : keyboards_)
        for (const unsigned code : GrabbedCodes(keyboard)) GrabKey(device, code);
    RetryRefusedSoon(TakenElsewhereNotice);
}

// False if another program holds a grab of one of the keys.
bool X11KeyboardSource::TakeEveryKeyboard() {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    std::vector<int> keyboards;
    for (int i = 0; i < count; ++i)
        if (devices[i].use == XISlaveKeyboard && devices[i].enabled) keyboards.push_back(devices[i].deviceid);
    XIFreeDeviceInfo(devices);
    bool taken = true;
    for (int device : keyboards)
        if (IsPhysicalKeyboard(device) && !Take(device)) taken = false;
    XSync(display_, False);
    return taken;
}

X11KeyboardSource::~X11KeyboardSource() {
    GiveEverythingBack();
    if (retryTimer_ >= 0) close(retryTimer_);
    XSetErrorHandler(previousHandler);
    sourceDisplay = nullptr;
    XCloseDisplay(display_);
}

std::vector<int> X11KeyboardSource::TakenKeyboards() const {
    std::vector<int> ids;
    for (const auto& [device, keyboard] : keyboards_) ids.push_back(device);
    return ids;
}

bool X11KeyboardSource::IsPhysicalKeyboard(int device) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool xtest = false;
    if (XIGetProperty(display_, device, xtestProperty_, 0, 1, False, AnyPropertyType, &type, &format, &items,
                      &after, &data) == Success &&
        data != nullptr) {
        xtest = items > 0 && data[0] != 0;
        XFree(data);
    }
    return !xtest;
}

bool X11KeyboardSource::Take(int device) {
    Keyboard& keyboard = keyboards_[device];
    keyboard.queried = XOpenDevice(display_, static_cast<XID>(device));
    bool taken = GrabKey(device, toggle_.evdevCode);
    if (router_.ChordModeOn()) {
        for (const PcChordKey& key : PcChordKeys) taken = GrabKey(device, key.evdevCode) && taken;
        keyboard.chordKeysTaken = true;
    }
    if (router_.ChordModeOn() && wiring_.BrailleKeysWanted()) {
        for (const PcBrailleKey& key : PcBrailleKeys) GrabKey(device, key.evdevCode);
        keyboard.brailleKeysTaken = true;
    }
    return taken;
}

// The keys whose passive grabs are in place on a keyboard.
std::vector<unsigned> X11KeyboardSource::GrabbedCodes(const Keyboard& keyboard) const {
    std::vector<unsigned> codes{toggle_.evdevCode};
    if (keyboard.chordKeysTaken)
        for (const PcChordKey& key : PcChordKeys) codes.push_back(key.evdevCode);
    if (keyboard.brailleKeysTaken)
        for (const PcBrailleKey& key : PcBrailleKeys) codes.push_back(key.evdevCode);
    return codes;
}

// Lets go of a keyboard that is gone or given back: its chord keys open
// their switches and the keys typed on for it go up.
void X11KeyboardSource::Forget(int device) {
    for (unsigned code : router_.ForgetDevice(device)) SendKey(KeycodeOf(code), false);
    std::erase_if(waiting_, [device](const WaitingKey& key) { return key.device == device; });
    if (XDevice* queried = keyboards_[device].queried) XCloseDevice(display_, queried);
    keyboards_.erase(device);
}

bool X11KeyboardSource::GrabKey(int device, unsigned evdevCode) {
    KeyEventMask mask(device);
    std::vector<XIGrabModifiers> sets = modifierSets_;
    // Sync: the keyboard stands still from the press until Hold has it,
    // so no key slips past in between.
    const int failed = XIGrabKeycode(display_, device, KeycodeOf(evdevCode), root_, XIGrabModeSync,
                                     XIGrabModeAsync, False, &mask.mask, static_cast<int>(sets.size()),
                                     sets.data());
    if (failed == 0)
        refused_.erase({device, evdevCode});
    else
        refused_.insert({device, evdevCode});
    return failed == 0;
}

void X11KeyboardSource::UngrabKey(int device, unsigned evdevCode) {
    std::vector<XIGrabModifiers> sets = modifierSets_;
    XIUngrabKeycode(display_, device, KeycodeOf(evdevCode), root_, static_cast<int>(sets.size()), sets.data());
    refused_.erase({device, evdevCode});
}

// A grab refused is most often one that another client held for an
// instant; given up on at once, the key would type its letter until the
// program is restarted.
void X11KeyboardSource::RetryRefusedSoon(const std::string& notice) {
    if (refused_.empty() || events_ == nullptr) return;
    if (retryTimer_ < 0) {
        retryTimer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (retryTimer_ < 0) {
            events_->Notice(notice);
            return;
        }
        events_->WatchFd(retryTimer_);
    }
    refusedNotice_ = notice;
    retriesLeft_ = RetryTimes;
    ArmRetryTimer(true);
}

void X11KeyboardSource::ArmRetryTimer(bool on) noexcept {
    if (retryTimer_ < 0) return;
    const timespec period{0, on ? RetryPeriodMs * 1'000'000L : 0};
    const itimerspec every{period, period};
    timerfd_settime(retryTimer_, 0, &every, nullptr);
}

void X11KeyboardSource::RetryRefused() {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t got = read(retryTimer_, &expirations, sizeof expirations);
    for (const auto& [device, code] : std::set<std::pair<int, unsigned>>(refused_)) {
        const auto keyboard = keyboards_.find(device);
        bool wanted = false;
        if (keyboard != keyboards_.end()) {
            const std::vector<unsigned> grabbed = GrabbedCodes(keyboard->second);
            wanted = std::find(grabbed.begin(), grabbed.end(), code) != grabbed.end();
        }
        if (wanted)
            GrabKey(device, code);
        else
            refused_.erase({device, code});
    }
    if (!refused_.empty() && --retriesLeft_ > 0) return;
    ArmRetryTimer(false);
    if (!refused_.empty() && events_ != nullptr) events_->Notice(refusedNotice_);
    refused_.clear();
}

// Grabs or gives back each key of a table of PC keys on one keyboard.
template <typename Keys>
void X11KeyboardSource::TakeKeys(int device, const Keys& keys, bool take) {
    for (const auto& key : keys) {
        if (take)
            GrabKey(device, key.evdevCode);
        else
            UngrabKey(device, key.evdevCode);
    }
}

void X11KeyboardSource::TakeChordKeys(bool take) {
    for (auto& [device, keyboard] : keyboards_) {
        if (keyboard.chordKeysTaken == take) continue;
        TakeKeys(device, PcChordKeys, take);
        keyboard.chordKeysTaken = take;
    }
    if (take) RetryRefusedSoon(TakenElsewhereNotice);
}

// Space, Backspace and Enter are taken while the engine reads them and
// chord mode is on, and given back otherwise.
void X11KeyboardSource::UpdateBrailleKeys() {
    const bool take = router_.ChordModeOn() && wiring_.BrailleKeysWanted();
    bool changed = false;
    for (auto& [device, keyboard] : keyboards_) {
        if (keyboard.brailleKeysTaken == take) continue;
        TakeKeys(device, PcBrailleKeys, take);
        keyboard.brailleKeysTaken = take;
        changed = true;
    }
    if (changed) XFlush(display_);
}

bool X11KeyboardSource::SetChordModeOn(bool on) {
    if (router_.ChordModeOn() == on) return true;
    router_.SetChordModeOn(on);
    TakeChordKeys(on);
    UpdateBrailleKeys();
    XFlush(display_);
    if (events_ != nullptr) events_->ChordModeChanged(on);
    return true;
}

// A passive grab lasts only until its own key is released; the device grab
// keeps the keyboard here until all of its keys are up, and lets it move
// again after the passive grab stopped it. It carries the press's time, and
// LetGoOfIdleKeyboards lets go with a time just before the keyboard's last
// event, so that letting go never ends a passive grab that a newer press
// has started in the meantime, even in the same millisecond (that would
// leave the keyboard stopped, its keys lost). A grab that outlives its
// letting go this way (all within a millisecond) only sends the keyboard's
// next keys here, where Hold takes them as ever.
void X11KeyboardSource::Hold(int device) {
    Keyboard& keyboard = keyboards_[device];
    if (keyboard.held) return;
    KeyEventMask mask(device);
    keyboard.held = XIGrabDevice(display_, device, root_, keyboard.lastEventTime, None, XIGrabModeAsync,
                                 XIGrabModeAsync, False, &mask.mask) == GrabSuccess;
    if (!keyboard.held) XIAllowEvents(display_, device, XIAsyncDevice, CurrentTime);
    // A key pressed just before the keyboard was let go the last time may
    // be released before it is held again: ReadEvents looks, once the
    // events delivered until now are read.
    if (keyboard.held) unchecked_.insert(device);
}

// A key routed here whose keyboard says it is up, with no release of it
// left to read, was released while the keyboard was not held: its release
// went by, so it is let go here.
void X11KeyboardSource::CheckHeldKeys() {
    for (int device : std::exchange(unchecked_, {}))
        for (unsigned code : router_.KeysHeld(device))
            if (!PhysicallyDown(device, code)) OnRelease(device, code);
    LetGoOfIdleKeyboards();
}

bool X11KeyboardSource::PhysicallyDown(int device, unsigned evdevCode) {
    // XInput 1 has the query; its device stays open while the keyboard is
    // taken (closing it would end this client's grabs of the device).
    XDevice* opened = keyboards_[device].queried;
    if (opened == nullptr) return false;
    bool down = false;
    if (XDeviceState* state = XQueryDeviceState(display_, opened)) {
        const XInputClass* item = state->data;
        for (int i = 0; i < state->num_classes; ++i) {
            if (item->c_class == KeyClass) {
                const auto* keys = reinterpret_cast<const XKeyState*>(item);
                const int keycode = KeycodeOf(evdevCode);
                down = keycode < keys->num_keys && (keys->keys[keycode / 8] & (1 << (keycode % 8))) != 0;
            }
            item = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(item) + item->length);
        }
        XFreeDeviceState(state);
    }
    return down;
}

// Each keyboard held with no key down is let go, unless key events are
// still to be read: one of them may be a press whose release would then
// go by.
void X11KeyboardSource::LetGoOfIdleKeyboards() {
    std::optional<bool> keyEventsToRead;  // asked once, if at all
    for (auto& [device, keyboard] : keyboards_) {
        if (!keyboard.held) {
            // Without the device grab (refused) the releases of keys still
            // down would go by: let go of them now, the chord is complete.
            for (unsigned code : router_.ForgetDevice(device)) SendKey(KeycodeOf(code), false);
            continue;
        }
        if (router_.AnyKeyHeld(device) || chordAwaitingTick_) continue;
        if (!keyEventsToRead) keyEventsToRead = KeyEventsToRead();
        if (*keyEventsToRead) return;
        XIUngrabDevice(display_, device, keyboard.lastEventTime > 1 ? keyboard.lastEventTime - 1 : CurrentTime);
        keyboard.held = false;
    }
}

// Whether key events have come that are still to be read: the server's so
// far into Xlib's queue, and a look through it that takes nothing out.
bool X11KeyboardSource::KeyEventsToRead() {
    XSync(display_, False);
    keyEventQueued_ = false;
    XEvent ignored;
    XCheckIfEvent(display_, &ignored, &X11KeyboardSource::IsKeyEvent, reinterpret_cast<XPointer>(this));
    return keyEventQueued_;
}

Bool X11KeyboardSource::IsKeyEvent(Display*, XEvent* event, XPointer self) {
    auto* source = reinterpret_cast<X11KeyboardSource*>(self);
    const XGenericEventCookie& cookie = event->xcookie;
    if (cookie.type == GenericEvent && cookie.extension == source->xiOpcode_ &&
        (cookie.evtype == XI_KeyPress || cookie.evtype == XI_KeyRelease))
        source->keyEventQueued_ = true;
    return False;
}

void X11KeyboardSource::Start(SourceEvents& events) {
    events_ = &events;
    events_->WatchFd(ConnectionNumber(display_));
    ReadEvents();  // what came while the program started
}

void X11KeyboardSource::Service(int fd) {
    if (stopped_) return;
    if (fd == retryTimer_)
        RetryRefused();
    else
        ReadEvents();
}

// Every request, even a mere flush, may read events off the socket into
// Xlib's queue, where the descriptor no longer shows them. So this returns
// only once XPending, which flushes first and then looks, finds nothing
// (otherwise an event could wait unseen, and a keyboard stopped by a grabbed
// key stay stopped). A tick run from inside the loop (a switch closed wakes
// the poll timer) leaves the queue to it, so that every event is handled to
// its end before the next.
void X11KeyboardSource::ReadEvents() {
    if (reading_) return;
    reading_ = true;
    for (;;) {
        ReadQueuedEvents();
        if (stopped_ || unchecked_.empty()) break;
        XSync(display_, False);  // what was delivered before the keyboard was held comes first
        if (XPending(display_) == 0) CheckHeldKeys();
    }
    reading_ = false;
}

void X11KeyboardSource::ReadQueuedEvents() {
    while (!stopped_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if ((event.type == MappingNotify && event.xmapping.request != MappingPointer) ||
            (event.type == xkbEventBase_ && (reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbNewKeyboardNotify ||
                                             reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbMapNotify))) {
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
            OnKeymapChanged();
            continue;
        }
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xiOpcode_ || !XGetEventData(display_, &cookie))
            continue;
        switch (cookie.evtype) {
        case XI_KeyPress:
        case XI_KeyRelease:
            OnKey(*static_cast<XIDeviceEvent*>(cookie.data));
            break;
        case XI_HierarchyChanged:
            OnHierarchy(*static_cast<XIHierarchyEvent*>(cookie.data));
            break;
        default:
            break;
        }
        XFreeEventData(display_, &cookie);
    }
}

void X11KeyboardSource::OnKey(const XIDeviceEvent& event) {
    const int device = event.deviceid;
    if (!keyboards_.contains(device)) {
        XIAllowEvents(display_, device, XIAsyncDevice, CurrentTime);  // never leave a keyboard stopped
        return;
    }
    const unsigned code = EvdevCodeOf(event.detail);
    keyboards_[device].lastEventTime = event.time;
    if (event.evtype == XI_KeyRelease) {
        OnRelease(device, code);
        LetGoOfIdleKeyboards();
        return;
    }
    // A modifier held or latched counts, never one a lock has locked (even
    // where a lock shares its modifier with a shift key, as a Level 5 lock
    // does); nor do Caps Lock and Num Lock held down themselves.
    const unsigned held = static_cast<unsigned>(event.mods.base | event.mods.latched) & 0xFF;
    const bool modifierHeld = (held & ~(LockMask | numLockMask_)) != 0;
    const bool repeat = (event.flags & XIKeyRepeat) != 0;
    const bool wasOn = router_.ChordModeOn();
    const auto route = repeat ? router_.Repeat(device, code, modifierHeld) : router_.Press(device, code, modifierHeld);
    // Keys typed on through XTest repeat by themselves.
    if (route == ChordKeyRouter::Route::Pass && !repeat) TypeOn(device, KeycodeOf(code), true);
    if (router_.ChordModeOn() != wasOn) {
        TakeChordKeys(router_.ChordModeOn());
        UpdateBrailleKeys();
        if (events_ != nullptr) events_->ChordModeChanged(router_.ChordModeOn());
    }
    // After the press is routed, so that Hold finds it if its release went by.
    Hold(device);
    // The engine may type at once: not while the keyboard stands still.
    if (route == ChordKeyRouter::Route::Braille && !repeat) wiring_.PressBrailleKey(*BrailleKeyAt(code));
}

void X11KeyboardSource::OnRelease(int device, unsigned code) {
    const unsigned ticksBefore = ticksSeen_;
    const auto route = router_.Release(device, code);  // the last chord key's release may tick at once
    if (route == ChordKeyRouter::Route::Pass) TypeOn(device, KeycodeOf(code), false);
    const bool chordComplete =
        ChordKeyAt(code) != 0 && route == ChordKeyRouter::Route::Drop && !wiring_.AnyKeyHeld();
    // What follows waits for the tick that types the chord, unless it ran already.
    if (chordComplete && ticksSeen_ == ticksBefore) chordAwaitingTick_ = true;
}

// A key that is not the source's goes on to the focused window, at once,
// or after the tick that types the chord released before it.
void X11KeyboardSource::TypeOn(int device, KeyCode keycode, bool press) {
    if (chordAwaitingTick_) {
        waiting_.push_back({device, keycode, press});
        return;
    }
    SendKey(keycode, press);
}

void X11KeyboardSource::SendKey(KeyCode keycode, bool press) {
    // A release is sent even when this source did not send the press: the
    // key went down before its keyboard was taken, and the application
    // waits for its release.
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
    if (press) {
        ++typedOnDown_[keycode];
    } else if (auto down = typedOnDown_.find(keycode); down != typedOnDown_.end() && --down->second == 0) {
        typedOnDown_.erase(down);
    }
}

void X11KeyboardSource::AfterTick() {
    ++ticksSeen_;
    if (!paused_ && !stopped_) UpdateBrailleKeys();
    if (!chordAwaitingTick_) return;
    chordAwaitingTick_ = false;
    const std::vector<WaitingKey> waiting = std::move(waiting_);
    waiting_.clear();
    for (const WaitingKey& key : waiting) SendKey(key.keycode, key.press);
    LetGoOfIdleKeyboards();
    ReadEvents();  // what the round trips read
}

void X11KeyboardSource::OnHierarchy(const XIHierarchyEvent& event) {
    if (paused_) return;  // Resume finds every keyboard there is then
    for (int i = 0; i < event.num_info; ++i) {
        const XIHierarchyInfo& info = event.info[i];
        const bool taken = keyboards_.contains(info.deviceid);
        if (taken && (info.flags & (XISlaveRemoved | XIDeviceDisabled))) {
            Forget(info.deviceid);  // its grabs went with it
        } else if (taken && (info.flags & XISlaveDetached) && !keyboards_[info.deviceid].held) {
            // Floated by the user: it no longer types into the session.
            // (While this source holds a keyboard it looks floating too,
            // but that sends no hierarchy event.)
            for (const unsigned code : GrabbedCodes(keyboards_[info.deviceid])) UngrabKey(info.deviceid, code);
            Forget(info.deviceid);
        } else if (!taken && info.use == XISlaveKeyboard && info.enabled &&
                   (info.flags & (XISlaveAdded | XIDeviceEnabled | XISlaveAttached)) &&
                   IsPhysicalKeyboard(info.deviceid)) {
            Take(info.deviceid);
            RetryRefusedSoon("a keyboard plugged in has keys that another program has taken already; "
                             "its chord keys may not work");
        }
    }
}

void X11KeyboardSource::Stop() {
    if (stopped_) return;
    GiveEverythingBack();
    stopped_ = true;
    if (events_ != nullptr) events_->UnwatchFd(ConnectionNumber(display_));
    if (events_ != nullptr && retryTimer_ >= 0) events_->UnwatchFd(retryTimer_);
    events_ = nullptr;
}

void X11KeyboardSource::Pause() {
    if (stopped_ || paused_) return;
    GiveEverythingBack();
    paused_ = true;
}

// A key down now goes on to its application: its keyboard's grabs start
// only with a press.
void X11KeyboardSource::Resume() {
    if (stopped_ || !paused_) return;
    paused_ = false;
    TakeEveryKeyboard();
    RetryRefusedSoon("another program took some of the chord keys while this one was stopped; "
                     "those keys may not work");
    ReadEvents();
}

void X11KeyboardSource::ReleaseHeldKeys() noexcept { GiveEverythingBack(); }

void X11KeyboardSource::GiveEverythingBack() noexcept {
    if (stopped_) return;
    waiting_.clear();  // never sent: nothing of theirs is down
    chordAwaitingTick_ = false;
    router_.ForgetAll();  // every switch opens
    refused_.clear();
    ArmRetryTimer(false);
    for (const auto& [keycode, count] : std::map<KeyCode, int>(typedOnDown_))
        for (int i = 0; i < count; ++i) SendKey(keycode, false);
    for (auto& [device, keyboard] : keyboards_) {
        // Held, or stopped by a passive grab whose press is still unread:
        // either grab ends, and the keyboard moves again.
        XIUngrabDevice(display_, device, CurrentTime);
        for (const unsigned code : GrabbedCodes(keyboard)) UngrabKey(device, code);
        if (keyboard.queried != nullptr) XCloseDevice(display_, keyboard.queried);
    }
    keyboards_.clear();
    XSync(display_, False);
}

}  // namespace drev
