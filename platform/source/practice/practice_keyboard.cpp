#include "platform/source/practice/practice_keyboard.h"

#include "platform/typer/qt_typer.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace drev {

namespace {

constexpr quint32 XkbKeycodeOffset = 8;

// The device number the router knows this keyboard by: there is only one.
constexpr int PcKeyboard = 0;

// A modifier other than Caps Lock and Num Lock (Qt has no modifier for
// either of them; Keypad only marks where a key sits).
bool ModifierHeld(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                 Qt::MetaModifier | Qt::GroupSwitchModifier)) != 0;
}

}  // namespace

ScanCodes ScanCodesOfPlatform(QStringView platformName) {
    if (platformName == u"xcb" || platformName.startsWith(u"wayland")) return ScanCodes::XkbKeycodes;
    return ScanCodes::Unknown;
}

unsigned PcKeyPosition(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey) {
    if (nativeScanCode > XkbKeycodeOffset && scanCodes == ScanCodes::XkbKeycodes)
        return nativeScanCode - XkbKeycodeOffset;
    if (nativeScanCode != 0 && scanCodes == ScanCodes::XkbKeycodes) return 0;
    for (const PcChordKey& key : PcChordKeys)
        if (key.letter == qtKey) return key.evdevCode;
    for (const ToggleKey& key : ToggleKeys)
        if (key.qtKey == qtKey) return key.evdevCode;
    for (const PcBrailleKey& key : PcBrailleKeys)
        if (key.qtKey == qtKey) return key.evdevCode;
    return 0;
}

int ChordKeyForPcKey(ScanCodes scanCodes, quint32 nativeScanCode, int qtKey) {
    return ChordKeyAt(PcKeyPosition(scanCodes, nativeScanCode, qtKey));
}

PracticeKeyboard::PracticeKeyboard(SimulatedKeyboardPort& port, ToggleKey toggleKey, QObject* parent)
    : PracticeKeyboard(port, ScanCodesOfPlatform(QGuiApplication::platformName()), toggleKey, parent) {}

PracticeKeyboard::PracticeKeyboard(SimulatedKeyboardPort& port, ScanCodes scanCodes,
                                   ToggleKey toggleKey, QObject* parent)
    : QObject(parent),
      port_(port),
      scanCodes_(scanCodes),
      // While a screen reader answers late, Qt hands on the keys it held
      // back in one burst, a press together with its release: the wiring
      // keeps such a key closed for the next scan.
      router_(port, toggleKey.evdevCode) {}

PracticeKeyboard::~PracticeKeyboard() { port_.OpenAllSwitches(); }

void PracticeKeyboard::Start(SourceEvents& events) {
    events_ = &events;
    QCoreApplication::instance()->installEventFilter(this);
}

void PracticeKeyboard::Stop() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    router_.ForgetAll();
    events_ = nullptr;
}

bool PracticeKeyboard::SetChordModeOn(bool on) {
    if (router_.ChordModeOn() == on) return true;
    router_.SetChordModeOn(on);
    if (events_ != nullptr) events_->ChordModeChanged(on);
    return true;
}

bool PracticeKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return TakeKeyEvent(static_cast<QKeyEvent&>(*event));
    case QEvent::WindowDeactivate:
        router_.ForgetAll();  // its key releases may go elsewhere
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive)
            router_.ForgetAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool PracticeKeyboard::TakeKeyEvent(QKeyEvent& event) {
    if (IsTypedByThisProgram(event)) return false;
    const unsigned position = PcKeyPosition(scanCodes_, event.nativeScanCode(), event.key());
    if (position == 0) return false;
    const bool modifierHeld = ModifierHeld(event);
    using Route = ChordKeyRouter::Route;
    Route route = Route::Pass;
    if (event.type() == QEvent::ShortcutOverride) {
        // Accepting the shortcut check keeps the key from firing a
        // shortcut; the press that follows closes the switch.
        if (!router_.Takes(position, modifierHeld)) return false;
        event.accept();
        return true;
    }
    const bool wasOn = router_.ChordModeOn();
    if (event.isAutoRepeat())
        route = router_.Repeat(PcKeyboard, position, modifierHeld);
    else if (event.type() == QEvent::KeyPress)
        route = router_.Press(PcKeyboard, position, modifierHeld);
    else
        route = router_.Release(PcKeyboard, position);
    if (route == Route::Braille) port_.PressBrailleKey(*BrailleKeyAt(position));
    if (router_.ChordModeOn() != wasOn && events_ != nullptr) events_->ChordModeChanged(router_.ChordModeOn());
    return route != Route::Pass;
}

}  // namespace drev
