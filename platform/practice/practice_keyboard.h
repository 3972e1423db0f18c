// The practice keyboard: while the simulated keyboard is in use, the PC keys
// F D S close its switches A B C and J K L close D E F, from key press to
// key release. Installed as an event filter on the QApplication.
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
// apart at all; the program does not combine them with this keyboard. The
// PC keyboard's auto-repeat is ignored: the engine's scan decides about
// repeating.
#pragma once

#include "practice_keys.h"
#include "simulated_port.h"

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

// The chord key 1 (A) to 6 (F) a PC key stands for, or 0 for any other key.
// A nonzero scan code decides when the platform's codes are known; a zero
// one (or an unknown platform) falls back to qtKey.
int ChordKeyForPcKey(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey);

class PracticeKeyboard : public QObject {
public:
    // scanCodes: by default those of the running platform.
    explicit PracticeKeyboard(SimulatedKeyboardPort& port, QObject* parent = nullptr);
    PracticeKeyboard(SimulatedKeyboardPort& port, ScanCodes scanCodes, QObject* parent = nullptr);
    ~PracticeKeyboard() override;  // opens every switch: none stays closed

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakeKeyEvent(QKeyEvent& event);

    SimulatedKeyboardPort& port_;
    ScanCodes scanCodes_;
};

}  // namespace drev
