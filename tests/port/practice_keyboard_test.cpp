// The practice keyboard: which PC keys close which switches, that only the
// user's own key presses count, and that a chord held on the PC keys types
// exactly what drev-replay types for the same ticks.
#include "tests/port/engine_world.h"
#include "platform/source/practice/practice_keyboard.h"
#include "platform/typer/qt_typer.h"
#include "tools/drev-replay/replay.h"
#include "tests/support/quick_chords.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <sstream>

using drev::BrailleKey;
using drev::ChordKeyForPcKey;
using drev::PracticeKeyboard;
using drev::ScanCodes;
using drev::SimulatedKeyboardPort;

Q_DECLARE_METATYPE(drev::ScanCodes)

namespace {

// A key event as the window system delivers it: spontaneous, with a scan code.
void Deliver(QObject* receiver, QEvent::Type type, int qtKey, quint32 scanCode,
             bool autoRepeat = false, const QString& text = {}, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0, text, autoRepeat);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(receiver, &event);
}

std::vector<int> ClosedSwitches(const SimulatedKeyboardPort& port) {
    std::vector<int> closed;
    for (int key = 1; key <= 6; ++key)
        if (port.SwitchClosed(key)) closed.push_back(key);
    return closed;
}

// One scan pass over the six lines, as a poll tick makes it.
void ScanPass(SimulatedKeyboardPort& port) {
    for (int line = 0; line < 6; ++line) {
        port.vbOut(drev::DataRegister, drev::Int16(255 ^ (1 << line)));
        port.vbInp(drev::StatusRegister);
    }
}

// The PC key that stands for each chord key, when there is no scan code.
constexpr Qt::Key PcKeyOf[] = {Qt::Key_F, Qt::Key_D, Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L};

}  // namespace

class PracticeKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mapsPcKeysToChordKeys_data();
    void mapsPcKeysToChordKeys();
    void readsScanCodesAsThePlatformGivesThem();
    void closesSwitchFromPressToReleaseAndSwallowsTheKey();
    void keyTappedBetweenTwoScansCountsOnce();
    void ignoresTheKeyboardsAutoRepeat();
    void takesTheUsersKeysAsAnAccessibilityBridgeDeliversThem();
    void letsProgramsOwnKeysAndOtherKeysThrough();
    void opensAllSwitchesWhenFocusLeaves();
    void modifiersAndTheToggleKeyLetTheLettersThrough();
    void findsTheToggleKeysWithoutScanCodes();
    void spaceBackspaceAndEnterAreTheEnginesWhileItReadsThem();
    void theTrayAndTheSettingsSwitchTheChordKeysAndTheToggleKey();
    void chordOnPcKeysTypesWhatReplayTypes_data();
    void chordOnPcKeysTypesWhatReplayTypes();
    void quickChordIsEveryKeyHeldBetweenFirstPressAndLastRelease();

private:
    SimulatedKeyboardPort* port_ = nullptr;
    PracticeKeyboard* practice_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

void PracticeKeyboardTest::init() {
    port_ = new SimulatedKeyboardPort;
    practice_ = new PracticeKeyboard(*port_, ScanCodes::XkbKeycodes);
    qApp->installEventFilter(practice_);
    edit_ = new QLineEdit;
    edit_->show();
    edit_->activateWindow();
    edit_->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(edit_));
}

void PracticeKeyboardTest::cleanup() {
    delete edit_;
    delete practice_;
    delete port_;
}

void PracticeKeyboardTest::mapsPcKeysToChordKeys_data() {
    QTest::addColumn<ScanCodes>("scanCodes");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("chordKey");

    // X11 and Wayland keycodes: F D S = A B C, J K L = D E F on any layout.
    const struct { const char* name; quint32 code; int chordKey; } xkb[] = {
        {"F", 41, 1}, {"D", 40, 2}, {"S", 39, 3}, {"J", 44, 4}, {"K", 45, 5}, {"L", 46, 6},
        {"A", 38, 0}, {"G", 42, 0}, {";", 47, 0}, {"Return", 36, 0},
    };
    for (const auto& key : xkb)
        QTest::addRow("xkb %s", key.name)
            << ScanCodes::XkbKeycodes << key.code << int(Qt::Key_Any) << key.chordKey;

    // The position decides, not the letter the layout puts there (Dvorak:
    // the F position types U; the J position types H).
    QTest::newRow("dvorak F position") << ScanCodes::XkbKeycodes << 41u << int(Qt::Key_U) << 1;
    QTest::newRow("dvorak J position") << ScanCodes::XkbKeycodes << 44u << int(Qt::Key_H) << 4;
    QTest::newRow("letter F elsewhere") << ScanCodes::XkbKeycodes << 33u << int(Qt::Key_F) << 0;

    // No scan code (offscreen, Qt Test): the un-shifted letter.
    QTest::newRow("no code, F") << ScanCodes::XkbKeycodes << 0u << int(Qt::Key_F) << 1;
    QTest::newRow("no code, K") << ScanCodes::XkbKeycodes << 0u << int(Qt::Key_K) << 5;
    QTest::newRow("no code, A") << ScanCodes::XkbKeycodes << 0u << int(Qt::Key_A) << 0;
    QTest::newRow("unknown platform, S") << ScanCodes::Unknown << 57u << int(Qt::Key_S) << 3;
    QTest::newRow("unknown platform, G") << ScanCodes::Unknown << 41u << int(Qt::Key_G) << 0;
}

void PracticeKeyboardTest::mapsPcKeysToChordKeys() {
    QFETCH(ScanCodes, scanCodes);
    QFETCH(quint32, scanCode);
    QFETCH(int, qtKey);
    QFETCH(int, chordKey);
    QCOMPARE(ChordKeyForPcKey(scanCodes, scanCode, qtKey), chordKey);
}

void PracticeKeyboardTest::readsScanCodesAsThePlatformGivesThem() {
    QCOMPARE(drev::ScanCodesOfPlatform(u"xcb"), ScanCodes::XkbKeycodes);
    QCOMPARE(drev::ScanCodesOfPlatform(u"wayland"), ScanCodes::XkbKeycodes);
    QCOMPARE(drev::ScanCodesOfPlatform(u"wayland-egl"), ScanCodes::XkbKeycodes);
    QCOMPARE(drev::ScanCodesOfPlatform(u"eglfs"), ScanCodes::Unknown);
    QCOMPARE(drev::ScanCodesOfPlatform(u"linuxfb"), ScanCodes::Unknown);
    QCOMPARE(drev::ScanCodesOfPlatform(u"offscreen"), ScanCodes::Unknown);
    QCOMPARE(drev::ScanCodesOfPlatform(u"minimal"), ScanCodes::Unknown);
}

void PracticeKeyboardTest::closesSwitchFromPressToReleaseAndSwallowsTheKey() {
    Deliver(edit_, QEvent::KeyPress, Qt::Key_F, 41, false, "f");
    Deliver(edit_, QEvent::KeyPress, Qt::Key_L, 46, false, "l");
    QCOMPARE(ClosedSwitches(*port_), (std::vector<int>{1, 6}));
    ScanPass(*port_);
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_F, 41, false, "f");
    QCOMPARE(ClosedSwitches(*port_), (std::vector<int>{6}));
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_L, 46, false, "l");
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    QCOMPARE(edit_->text(), QString());

    // The check for a shortcut is answered too, so no shortcut fires.
    QKeyEvent shortcutCheck(QEvent::ShortcutOverride, Qt::Key_F, Qt::NoModifier, 41, 0, 0, "f");
    QSpontaneKeyEvent::setSpontaneous(&shortcutCheck);
    shortcutCheck.ignore();
    QApplication::instance()->notify(edit_, &shortcutCheck);
    QVERIFY(shortcutCheck.isAccepted());
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
}

// In Braille mode with a table (the engine asks for the keys) the space
// bar, Backspace and Enter go to the engine, not to the typing area; by
// scan code and, without one, by Qt key.
void PracticeKeyboardTest::spaceBackspaceAndEnterAreTheEnginesWhileItReadsThem() {
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Space, 65, false, " ");
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_Space, 65, false, " ");
    QCOMPARE(edit_->text(), QString(" "));
    QVERIFY(!port_->TakeBrailleKey());

    port_->SetBrailleKeysWanted(true);
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Space, 65, false, " ");
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Space, 65, true, " ");  // the keyboard's repeat
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_Space, 65, false, " ");
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Backspace, 22);
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_Backspace, 22);
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Return, 36, false, "\r");
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_Return, 36, false, "\r");
    QCOMPARE(edit_->text(), QString(" "));
    QCOMPARE(port_->TakeBrailleKey(), std::optional(BrailleKey::Space));
    QCOMPARE(port_->TakeBrailleKey(), std::optional(BrailleKey::Backspace));
    QCOMPARE(port_->TakeBrailleKey(), std::optional(BrailleKey::Enter));
    QVERIFY(!port_->TakeBrailleKey());

    PracticeKeyboard withoutScanCodes(*port_, ScanCodes::Unknown);
    QCOMPARE(ChordKeyForPcKey(ScanCodes::Unknown, 0, Qt::Key_Enter), 0);  // no chord key, a Braille key
    qApp->removeEventFilter(practice_);
    qApp->installEventFilter(&withoutScanCodes);
    Deliver(edit_, QEvent::KeyPress, Qt::Key_Enter, 0);
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_Enter, 0);
    qApp->removeEventFilter(&withoutScanCodes);
    qApp->installEventFilter(practice_);
    QCOMPARE(port_->TakeBrailleKey(), std::optional(BrailleKey::Enter));
}

void PracticeKeyboardTest::keyTappedBetweenTwoScansCountsOnce() {
    // Press and release in one burst, as Qt hands on keys that an
    // accessibility client held back: the next tick still finds the key.
    drev::testing::StartedEngine started(*port_);
    Deliver(edit_, QEvent::KeyPress, Qt::Key_F, 41, false, "f");
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_F, 41, false, "f");
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{1});
    started.Ticks(1);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    started.Ticks(2);
    QCOMPARE(started.world.typed, std::vector<drev::Cp1252String>{"a"});
}

void PracticeKeyboardTest::ignoresTheKeyboardsAutoRepeat() {
    // X11 repeats a held key as release-press pairs marked as auto-repeat.
    Deliver(edit_, QEvent::KeyPress, Qt::Key_J, 44);
    ScanPass(*port_);
    for (int i = 0; i < 3; ++i) {
        Deliver(edit_, QEvent::KeyRelease, Qt::Key_J, 44, true);
        QCOMPARE(ClosedSwitches(*port_), std::vector<int>{4});
        Deliver(edit_, QEvent::KeyPress, Qt::Key_J, 44, true);
    }
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_J, 44);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});

    // A stray repeated press after the release closes nothing.
    Deliver(edit_, QEvent::KeyPress, Qt::Key_J, 44, true, "j");
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    QCOMPARE(edit_->text(), QString());
}

void PracticeKeyboardTest::takesTheUsersKeysAsAnAccessibilityBridgeDeliversThem() {
    // While a screen reader listens, Qt's AT-SPI bridge swallows each key
    // of the window system and later posts a plain copy: not spontaneous,
    // with the scan code kept (or none, on a platform without them).
    const auto deliverCopy = [this](QEvent::Type type, int qtKey, quint32 scanCode) {
        QKeyEvent copy(type, qtKey, Qt::NoModifier, scanCode, 0, 0, "f");
        QVERIFY(!copy.spontaneous());
        QApplication::sendEvent(edit_, &copy);
    };
    deliverCopy(QEvent::KeyPress, Qt::Key_F, 41);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{1});
    ScanPass(*port_);
    deliverCopy(QEvent::KeyRelease, Qt::Key_F, 41);
    deliverCopy(QEvent::KeyPress, Qt::Key_L, 0);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{6});
    ScanPass(*port_);
    deliverCopy(QEvent::KeyRelease, Qt::Key_L, 0);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    QCOMPARE(edit_->text(), QString());
}

void PracticeKeyboardTest::letsProgramsOwnKeysAndOtherKeysThrough() {
    // What the program types into its own window (the engine's output)...
    drev::TypedKeyEvent posted(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "f");
    QApplication::sendEvent(edit_, &posted);
    // ...and every other key of the PC keyboard.
    QTest::keyClick(edit_, Qt::Key_G, Qt::NoModifier);
    Deliver(edit_, QEvent::KeyPress, Qt::Key_A, 38, false, "a");

    QCOMPARE(edit_->text(), QString("fga"));
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
}

void PracticeKeyboardTest::opensAllSwitchesWhenFocusLeaves() {
    QTest::keyPress(edit_, Qt::Key_S);
    QTest::keyPress(edit_, Qt::Key_K);
    QCOMPARE(ClosedSwitches(*port_), (std::vector<int>{3, 5}));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(edit_, &deactivate);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});

    QTest::keyPress(edit_, Qt::Key_D);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});

    QTest::keyPress(edit_, Qt::Key_F);
    delete practice_;  // the program leaves the practice keyboard
    practice_ = nullptr;
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
}

// What the practice keyboard tells the program: only the toggles here.
struct ModeChanges : drev::SourceEvents {
    void WatchFd(int) override {}
    void UnwatchFd(int) override {}
    void ChordModeChanged(bool on) override { modes.push_back(on); }
    void Notice(const std::string&) override {}
    void Failed(const std::string&) override {}
    std::vector<bool> modes;
};

void PracticeKeyboardTest::modifiersAndTheToggleKeyLetTheLettersThrough() {
    ModeChanges changes;
    practice_->Start(changes);
    auto tap = [this](int qtKey, quint32 scanCode, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
        Deliver(edit_, QEvent::KeyPress, qtKey, scanCode, false, text, modifiers);
        Deliver(edit_, QEvent::KeyRelease, qtKey, scanCode, false, text, modifiers);
    };
    tap(Qt::Key_F, 41, "F", Qt::ShiftModifier);  // Shift+F is the letter
    QCOMPARE(edit_->text(), QString("F"));

    tap(Qt::Key_ScrollLock, 78, {});  // suspended: F types its letter
    tap(Qt::Key_F, 41, "f");
    QCOMPARE(edit_->text(), QString("Ff"));
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});

    tap(Qt::Key_ScrollLock, 78, {});  // resumed
    Deliver(edit_, QEvent::KeyPress, Qt::Key_F, 41, false, "f");
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{1});
    ScanPass(*port_);  // a poll tick while F is held
    tap(Qt::Key_ScrollLock, 78, {});  // suspended while F is held: F keeps its switch until let go
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{1});
    Deliver(edit_, QEvent::KeyRelease, Qt::Key_F, 41, false, "f");
    QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    QCOMPARE(edit_->text(), QString("Ff"));
    QCOMPARE(changes.modes, (std::vector<bool>{false, true, false}));
}

// The tray menu's toggle and a toggle key chosen in the settings window,
// while the practice keyboard runs.
void PracticeKeyboardTest::theTrayAndTheSettingsSwitchTheChordKeysAndTheToggleKey() {
    ModeChanges changes;
    practice_->Start(changes);
    auto tap = [this](int qtKey, quint32 scanCode, const QString& text) {
        Deliver(edit_, QEvent::KeyPress, qtKey, scanCode, false, text, {});
        Deliver(edit_, QEvent::KeyRelease, qtKey, scanCode, false, text, {});
    };
    QVERIFY(practice_->SetChordModeOn(false));
    QVERIFY(!practice_->ChordModeOn());
    tap(Qt::Key_F, 41, "f");
    QCOMPARE(edit_->text(), QString("f"));
    QVERIFY(practice_->SetChordModeOn(true));
    QVERIFY(practice_->SetChordModeOn(true));  // already on: nothing to tell

    QVERIFY(practice_->SetToggleKey(*drev::FindToggleKey("pause")));
    tap(Qt::Key_ScrollLock, 78, {});  // no longer the toggle key
    QVERIFY(practice_->ChordModeOn());
    tap(Qt::Key_Pause, 127, {});
    QVERIFY(!practice_->ChordModeOn());
    QCOMPARE(changes.modes, (std::vector<bool>{false, true, false}));
}

void PracticeKeyboardTest::findsTheToggleKeysWithoutScanCodes() {
    const struct { Qt::Key qtKey; unsigned evdevCode; } keys[] = {
        {Qt::Key_ScrollLock, 70}, {Qt::Key_Pause, 119}, {Qt::Key_Print, 99},
        {Qt::Key_Insert, 110}, {Qt::Key_Menu, 127}, {Qt::Key_F1, 59}, {Qt::Key_F12, 88},
    };
    for (const auto& key : keys)
        QCOMPARE(drev::PcKeyPosition(ScanCodes::Unknown, 0, key.qtKey), key.evdevCode);
    QCOMPARE(drev::PcKeyPosition(ScanCodes::Unknown, 0, Qt::Key_CapsLock), 0u);
}

void PracticeKeyboardTest::chordOnPcKeysTypesWhatReplayTypes_data() {
    QTest::addColumn<QString>("trace");
    QTest::newRow("A alone") << "A*3\n-\n";
    QTest::newRow("AD is up") << "A\nAD*2\nD\n-\n";
    QTest::newRow("largest single tick: AB then AC") << "AB*2\nA\nAC*2\n-*2\n";
    QTest::newRow("auto-repeat, then a key let go") << "BE*20\nE*5\n-*3\n";
    QTest::newRow("every key, shift chord, letters") << "ABCDEF*2\n-\nA\n-\nCDF*4\n-*2\n";
}

void PracticeKeyboardTest::chordOnPcKeysTypesWhatReplayTypes() {
    QFETCH(QString, trace);
    const auto parsed = drev::replay::ParseTrace(trace.toStdString());
    QVERIFY(parsed.ok());

    std::ostringstream replayed;
    drev::replay::Replay(parsed.trace, {}, replayed);

    // The same start-up and ticks, with the keys pressed on the PC keyboard.
    std::ostringstream practised;
    drev::replay::JsonLinesRecorder recorder(practised);
    drev::ChordEngine engine({*port_, recorder, recorder, recorder});
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    engine.BuildChordTables();
    drev::KeyTable<bool> held{};
    long long tick = 0;
    parsed.trace.ForEachRun([&](const drev::replay::TraceRun& run) {
        for (int key = 1; key <= drev::KeyCount; ++key) {
            const bool wanted = run.keys.Of(key) == drev::replay::Contact::Closed;
            if (wanted && !held[key]) QTest::keyPress(edit_, PcKeyOf[key - 1]);
            if (!wanted && held[key]) QTest::keyRelease(edit_, PcKeyOf[key - 1]);
            held[key] = wanted;
        }
        for (std::uint64_t n = 0; n < run.ticks; ++n) {
            recorder.SetTick(++tick);
            engine.PollTick();
        }
    });
    drev::replay::WriteEndObject(practised, tick, engine);

    QCOMPARE(QString::fromStdString(practised.str()), QString::fromStdString(replayed.str()));
    QVERIFY(practised.str().find("\"type\":") != std::string::npos);
    QCOMPARE(edit_->text(), QString());  // the chord keys themselves typed nothing
}

// A fast typist's chords, as the window system delivers their keys, each
// millisecond's keys one after the other.
void PracticeKeyboardTest::quickChordIsEveryKeyHeldBetweenFirstPressAndLastRelease() {
    static constexpr quint32 XkbKeycodeOf[] = {41, 40, 39, 44, 45, 46};  // F D S J K L
    for (const drev::testing::QuickChordCase& c : drev::testing::QuickChordCases()) {
        cleanup();
        init();
        drev::testing::ScheduledEngine engine(*port_);
        const std::vector<std::string> typed =
            engine.Run(c.changes, [this](const std::vector<drev::testing::ChordKeyChange>& changes) {
                for (const auto& change : changes) {
                    const int key = change.ChordKey();
                    Deliver(edit_, change.Down() ? QEvent::KeyPress : QEvent::KeyRelease, PcKeyOf[key - 1],
                            XkbKeycodeOf[key - 1], false, QString(QChar(change.PcKey())).toLower());
                }
            });
        QVERIFY2(typed == c.typed, c.name);
        QCOMPARE(edit_->text(), QString());
        QCOMPARE(ClosedSwitches(*port_), std::vector<int>{});
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PracticeKeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "practice_keyboard_test.moc"
