// The practice keyboard with the in-process typer, as the program runs it
// without a parallel port: chords held on the PC keys type into the focused
// widget, and what is typed there is never read back as chord keys.
#include "engine/chord_engine.h"
#include "tests/port/engine_world.h"
#include "engine/text/keystring.h"
#include "platform/source/practice/practice_keyboard.h"
#include "platform/typer/qt_typer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest/QtTest>

class PracticeTypingTest : public QObject {
    Q_OBJECT

private slots:
    void chordsOnPcKeysTypeIntoTheFocusedWidget();
};

void PracticeTypingTest::chordsOnPcKeysTypeIntoTheFocusedWidget() {
    drev::SimulatedKeyboardPort port;
    drev::PracticeKeyboard practice(port);
    qApp->installEventFilter(&practice);
    drev::QtTyper sink;
    drev::KeyStringTyper typer(sink);
    drev::testing::QuietWorld quiet;
    drev::ChordEngine engine({port, typer, quiet, quiet});
    engine.SetEngineStartState();
    engine.BuildChordTables();

    QPlainTextEdit area;
    area.show();
    area.activateWindow();
    area.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&area));

    // Holds the PC keys for two ticks, lets them go, and lets the typed keys
    // arrive; then one more tick, which must find no key down.
    auto chord = [&](std::initializer_list<Qt::Key> keys) {
        for (Qt::Key key : keys) QTest::keyPress(&area, key);
        engine.PollTick();
        engine.PollTick();
        for (Qt::Key key : keys) QTest::keyRelease(&area, key);
        engine.PollTick();
        QCoreApplication::processEvents();
        engine.PollTick();
        QCOMPARE(engine.AnyKeyDown, drev::Int16(0));
        QCOMPARE(engine.HeldChord, drev::Int16(0));
    };

    chord({Qt::Key_F});  // A: "a"
    QCOMPARE(area.toPlainText(), QString("a"));
    chord({Qt::Key_J});  // D: "d", the PC key of chord key B
    chord({Qt::Key_K, Qt::Key_S, Qt::Key_J});  // CDE: "j", the PC key of chord key D
    QCOMPARE(area.toPlainText(), QString("adj"));
    QCOMPARE(area.textCursor().position(), 3);

    QTest::keyClick(&area, Qt::Key_Return);  // an ordinary PC key works as usual
    QTest::keyClick(&area, Qt::Key_G);
    chord({Qt::Key_F, Qt::Key_J});  // AD: "{UP}"
    QCOMPARE(area.toPlainText(), QString("adj\ng"));
    QCOMPARE(area.textCursor().blockNumber(), 0);
    for (int key = 1; key <= 6; ++key) QVERIFY(!port.SwitchClosed(key));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PracticeTypingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "practice_typing_test.moc"
