#include "practice_keyboard.h"

#include "qt_typer.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>

namespace drev {

namespace {

struct PracticeKey {
    int chordKey;       // 1 (A) to 6 (F)
    quint32 evdevCode;  // Linux input event code: the key's position
    int qtKey;          // the un-shifted letter, where there is no scan code
};

constexpr std::array PracticeKeys{
    PracticeKey{1, 33, Qt::Key_F},  // KEY_F
    PracticeKey{2, 32, Qt::Key_D},  // KEY_D
    PracticeKey{3, 31, Qt::Key_S},  // KEY_S
    PracticeKey{4, 36, Qt::Key_J},  // KEY_J
    PracticeKey{5, 37, Qt::Key_K},  // KEY_K
    PracticeKey{6, 38, Qt::Key_L},  // KEY_L
};

constexpr quint32 XkbKeycodeOffset = 8;

}  // namespace

ScanCodes ScanCodesOfPlatform(QStringView platformName) {
    if (platformName == u"xcb" || platformName.startsWith(u"wayland")) return ScanCodes::XkbKeycodes;
    return ScanCodes::Unknown;
}

int ChordKeyForPcKey(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey) {
    if (nativeScanCode != 0 && scanCodes == ScanCodes::XkbKeycodes) {
        for (const PracticeKey& key : PracticeKeys)
            if (key.evdevCode + XkbKeycodeOffset == nativeScanCode) return key.chordKey;
        return 0;
    }
    for (const PracticeKey& key : PracticeKeys)
        if (key.qtKey == qtKey) return key.chordKey;
    return 0;
}

PracticeKeyboard::PracticeKeyboard(SimulatedKeyboardPort& port, QObject* parent)
    : PracticeKeyboard(port, ScanCodesOfPlatform(QGuiApplication::platformName()), parent) {}

PracticeKeyboard::PracticeKeyboard(SimulatedKeyboardPort& port, ScanCodes scanCodes,
                                   QObject* parent)
    : QObject(parent), port_(port), scanCodes_(scanCodes) {}

PracticeKeyboard::~PracticeKeyboard() { port_.OpenAllSwitches(); }

bool PracticeKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return TakeKeyEvent(static_cast<QKeyEvent&>(*event));
    case QEvent::WindowDeactivate:
        port_.OpenAllSwitches();  // its key releases may go elsewhere
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive)
            port_.OpenAllSwitches();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool PracticeKeyboard::TakeKeyEvent(QKeyEvent& event) {
    if (IsTypedByThisProgram(event)) return false;
    const int chordKey = ChordKeyForPcKey(scanCodes_, event.nativeScanCode(), event.key());
    if (chordKey == 0) return false;
    // Accepting the shortcut check keeps the key from firing a shortcut;
    // the press that follows closes the switch.
    if (event.type() == QEvent::ShortcutOverride) {
        event.accept();
        return true;
    }
    if (event.isAutoRepeat()) return true;
    // A press and its release can arrive together (an accessibility client
    // that answers late makes Qt hand on the keys it held back at once):
    // the key is let go only once a scan has seen it.
    if (event.type() == QEvent::KeyPress)
        port_.SetSwitch(chordKey, true);
    else
        port_.ReleaseSwitch(chordKey);
    return true;
}

}  // namespace drev
