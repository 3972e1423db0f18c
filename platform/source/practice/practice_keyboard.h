// The practice keyboard: while the simulated keyboard is in use, the PC keys
// F D S close its switches A B C and J K L close D E F, from key press to
// key release, in this program's own windows. A chord-key source
// (chord_key_source.h) that installs itself as an event filter on the
// QApplication when started; the keys follow the rules of every keyboard
// source (chord_key_router.h): with Shift, Ctrl, Alt or Meta held, or while
// the toggle key has suspended chord mode, they type their own letters.
//
// Keys are taken by physical position, from QKeyEvent::nativeScanCode(), so
// that they sit in the same place on any layout (xcb and wayland: the XKB
// keycode, evdev code + 8: S=39, D=40, F=41, J=44, K=45, L=46). Where there
// is no scan code (offscreen, minimal, Qt Test's synthesized keys: it is 0)
// or its meaning is not known, the Qt::Key of the un-shifted letter decides.
//
// Every key event is taken except those the program types into its own
// windows (the Qt typer's TypedKeyEvent), so nothing the engine types is
// read back as chord keys. Whether an event is spontaneous says nothing
// here: while an accessibility client such as Orca listens, the user's keys
// arrive as non-spontaneous copies. Typers whose keys pass through the
// window system (xtest, uinput) come back as real keys and cannot be told
// apart at all; the program does not combine them with this keyboard. A
// key's release opens its switch only once a scan has seen it closed, so a
// press and release that arrive together still count. The PC keyboard's
// auto-repeat is ignored: the engine's scan decides about repeating.
#pragma once

#include "platform/source/chord_key_router.h"
#include "platform/source/chord_key_source.h"
#include "platform/source/practice/practice_keys.h"
#include "platform/port/simulated/simulated_port.h"

#include <QObject>
#include <QStringView>

class QKeyEvent;

namespace drev {

// How a platform's native scan codes relate to Linux's evdev key codes.
// Only xcb and wayland are known to give XKB keycodes; elsewhere (eglfs and
// linuxfb give evdev or XKB codes depending on their input plugin) a wrong
// guess would move the keys, so the Qt::Key decides there.
enum class ScanCodes {
    XkbKeycodes,  // evdev code + 8: xcb and wayland
    Unknown,      // no scan codes to trust: use the Qt::Key
};

ScanCodes ScanCodesOfPlatform(QStringView platformName);

// The position (Linux input event code, pc_keys.h) of a PC key that a
// keyboard source may take, or 0 for any other key. A nonzero scan code
// decides when the platform's codes are known; a zero one (or an unknown
// platform) falls back to qtKey.
unsigned PcKeyPosition(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey);

// The chord key 1 (A) to 6 (F) a PC key stands for, or 0 for any other key.
int ChordKeyForPcKey(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey);

class PracticeKeyboard : public QObject, public ChordKeySource {
public:
    // scanCodes: by default those of the running platform.
    explicit PracticeKeyboard(SimulatedKeyboardPort& port, ToggleKey toggleKey = DefaultToggleKey,
                              QObject* parent = nullptr);
    PracticeKeyboard(SimulatedKeyboardPort& port, ScanCodes scanCodes,
                     ToggleKey toggleKey = DefaultToggleKey, QObject* parent = nullptr);
    ~PracticeKeyboard() override;  // opens every switch: none stays closed

    void Start(SourceEvents& events) override;  // installs the event filter
    void Service(int) override {}
    void Stop() override;
    std::string Where() const override { return "the PC keyboard"; }
    bool ChordModeOn() const override { return router_.ChordModeOn(); }
    bool SetChordModeOn(bool on) override;
    bool SetToggleKey(const ToggleKey& key) override {
        router_.SetToggleCode(key.evdevCode);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakeKeyEvent(QKeyEvent& event);

    SimulatedKeyboardPort& port_;
    ScanCodes scanCodes_;
    ChordKeyRouter router_;
    SourceEvents* events_ = nullptr;
};

}  // namespace drev
