// What the windows do: start-up, opening windows once, where the status line
// goes, the port monitor, the typing-speed test and closing in any order.
#include "tests/windows/test_world.h"

#include "windows/KEYS.h"
#include "windows/KEYS10.h"
#include "windows/widgets/picture_area.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace drev;
using namespace drev::test;

namespace {

// Goes by what PrintedLines() reports, not by pixels. The tests compare the whole list, so a stale
// line left in the area fails them just as a wrong one does.
QStringList Lines(QWidget* window, const char* area) { return Find<PictureArea>(window, area)->PrintedLines(); }

// Sends a press and a release to the button itself, so a test also covers the connection from the
// button to its handler.
void Click(QWidget* window, const char* button) { QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton); }

// Keys of some chords, by key number 1 (A) to 6 (F).
const std::initializer_list<int> LetterA = {1};
const std::initializer_list<int> LetterG = {4, 5};  // D+E
const std::initializer_list<int> ShiftChord = {2, 5};
// D+E+F, which is LetterG with key F added; the typing test counts both.
const std::initializer_list<int> Space = {4, 5, 6};
// A+B+C. With ArrowUp (A+D) it stands for the editing keys, which must leave TypedCount alone.
const std::initializer_list<int> Backspace = {1, 2, 3};
const std::initializer_list<int> ArrowUp = {1, 4};

}  // namespace

class WindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    // Some tests close the main window and then the indicator and still go on. By default Qt would
    // tell the application to quit when the last window closes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    // Runs after each test function, also when a failed check has returned from it early. The
    // function's local TestWorld is already destroyed by then.
    void cleanup() { CloseAllWindows(); }

    void stateRightAfterStartUp()
    {
        TestWorld world;
        QWidget* main = world.Start();

        // Start-up has not ticked: the port still holds its idle pattern, and
        // the tables are complete.
        QCOMPARE(world.keyboard.vbInp(DataRegister), Int16(255));
        QCOMPARE(world.engine.Tables().ChordRow[9], Int16(42));
        QCOMPARE(world.engine.ModeTag, std::string("abc"));

        // Nothing here opens the indicator: Start() must have done so, and the mode line must
        // already be in it while the main window's own strip stays empty.
        QWidget* indicator = world.windows.Find(FormId::Form5);
        QVERIFY(indicator && indicator->isVisible() && main->isVisible());
        QCOMPARE(world.engine.IndicatorShown, Int16(1));
        QCOMPARE(Lines(indicator, "Picture1"), QStringList({" abc  "}));
        QVERIFY(Lines(main, "Picture2").isEmpty());

        QVERIFY(QTest::qWaitForWindowActive(main));
        QCOMPARE(QApplication::focusWidget(), Find(main, "Text1"));

        // Polling begins from the event loop: the scan leaves key F's line low.
        QTRY_COMPARE(world.keyboard.vbInp(DataRegister), Int16(255 - 32));
    }

    void buttonsOpenTheirWindowOnceAndBringItToTheFront_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("opens");
        // The source form travels as an int, so FormId needs no meta-type declaration. The target
        // is given by its object name, from which the test derives the form number.
        const auto row = [](const char* name, FormId from, const char* button, const char* opens) {
            QTest::newRow(name) << int(from) << QByteArray(button) << QString::fromLatin1(opens);
        };
        row("hlp", FormId::Form1, "Command4", "Form2");
        row("HW", FormId::Form1, "Command5", "Form3");
        row("123/SYM", FormId::Form2, "Command1", "Form4");
        row("CONT", FormId::Form2, "Command5", "Form7");
        row("NAVIG", FormId::Form2, "Command6", "Form8");
        row("PUNCT", FormId::Form2, "Command4", "Form6");
        row("inton.", FormId::Form2, "Command8", "Form9");
        row("Indicator", FormId::Form2, "Command2", "Form5");
        row("BACK!", FormId::Form2, "Command10", "Form11");
        row("About", FormId::Form2, "Command9", "Form10");
        // The second way to Form4, which the hub Form2 also opens by its Command1.
        row("Symbols", FormId::Form5, "Command1", "Form4");
    }

    void buttonsOpenTheirWindowOnceAndBringItToTheFront()
    {
        QFETCH(int, from);
        QFETCH(QByteArray, button);
        QFETCH(QString, opens);
        TestWorld world;
        QWidget* main = world.Start();
        // Form1 and Form5 are already open after Start(); Form2 is opened here.
        QWidget* source = world.windows.Open(FormId(from));

        // In the Indicator row the target is open before this click, so even the first one must
        // not make a second copy.
        Click(source, button.constData());
        QCOMPARE(OpenCopies(opens), 1);
        // Drops the four letters of "Form", so "Form11" gives 11 and FormId(11). This needs the
        // values of FormId to equal the numbers in the object names.
        QWidget* opened = world.windows.Find(FormId(opens.mid(4).toInt()));
        QVERIFY(opened && opened->isVisible());

        // Another window comes to the front; the second click brings the
        // same window back instead of making a second one.
        main->activateWindow();
        // The main window must really be active before the second click. Otherwise the last check
        // could pass although that click raised nothing.
        QVERIFY(QTest::qWaitForWindowActive(main));
        Click(source, button.constData());
        QCOMPARE(OpenCopies(opens), 1);
        // Compares pointers: a window closed and made anew would also count as one copy, but would
        // not be the same object.
        QCOMPARE(world.windows.Find(FormId(opens.mid(4).toInt())), opened);
        QVERIFY(QTest::qWaitForWindowActive(opened));
    }

    void statusLineFollowsTheIndicatorWhenClosedAndReopened()
    {
        TestWorld world;
        QWidget* main = world.Start();
        QWidget* indicator = world.windows.Find(FormId::Form5);

        // Closing the indicator must move the status line to the main window's strip at once,
        // without waiting for another chord.
        QVERIFY(indicator->close());
        QCOMPARE(world.engine.IndicatorShown, Int16(0));
        QCOMPARE(Lines(main, "Picture2"), QStringList({"abc  "}));  // no leading blank

        world.PressChord(ShiftChord);
        QCOMPARE(Lines(main, "Picture2"), QStringList({" Abc SHIFT "}));

        // Reopened from the hub: the main strip is cleared and the line is
        // back in the new indicator.
        QWidget* hub = world.windows.Open(FormId::Form2);
        Click(hub, "Command2");
        QWidget* reopened = world.windows.Find(FormId::Form5);
        QVERIFY(reopened && reopened->isVisible());
        QCOMPARE(world.engine.IndicatorShown, Int16(1));
        QVERIFY(Lines(main, "Picture2").isEmpty());
        QCOMPARE(Lines(reopened, "Picture1"), QStringList({" Abc SHIFT "}));

        // Clicking again only brings it to the front: its line stays.
        world.PressChord(ShiftChord);
        // Only the number of lines is checked here. The text is kept so that the click below can
        // be shown to leave it unchanged.
        const QStringList capsLine = Lines(reopened, "Picture1");
        QCOMPARE(capsLine.size(), 1);
        Click(hub, "Command2");
        QCOMPARE(world.windows.Find(FormId::Form5), reopened);
        QCOMPARE(Lines(reopened, "Picture1"), capsLine);
        QVERIFY(Lines(main, "Picture2").isEmpty());
    }

    void escapeInTheIndicatorGivesTheFocusBack()
    {
        TestWorld world;
        world.Start();
        QWidget* hub = world.windows.Open(FormId::Form2);
        // The hub, not the main window, has to be active before the indicator takes the focus.
        // Escape must return to the window used last, and a return to the main window would fail
        // the test.
        QVERIFY(QTest::qWaitForWindowActive(hub));
        Click(hub, "Command2");  // "Indicator": the focus goes to the open indicator
        QWidget* indicator = world.windows.Find(FormId::Form5);
        QVERIFY(QTest::qWaitForWindowActive(indicator));
        QTest::keyClick(indicator, Qt::Key_Escape);
        QVERIFY(QTest::qWaitForWindowActive(hub));
        QVERIFY(indicator->isVisible());  // it stays open
    }

    void portMonitorPrintsTheRegistersLineByLine()
    {
        TestWorld world;
        QWidget* main = world.Start();
        // One scan by hand, so the first reading does not depend on when the poll timer runs. It
        // leaves the data register at 255 - 32 = 223, which is DFh; the idle pattern 255 would
        // read FFh.
        world.engine.PollTick();

        Click(main, "Command1");
        Click(main, "Command3");
        // Closing this switch takes 8 off the status register: 7Fh becomes 77h, and opening it
        // again brings back 7Fh.
        world.keyboard.SetSwitch(6, true);  // key F's line is the one left low
        Click(main, "Command3");
        world.keyboard.OpenAllSwitches();
        world.keyboard.SetSwitch(1, true);  // any other key changes nothing
        Click(main, "Command3");
        Click(main, "Command2");
        // Five clicks give five lines, oldest first: data, status three times, control.
        QCOMPARE(Lines(main, "Picture1"),
                 QStringList({"378h: DFh", "379h: 7Fh", "379h: 77h", "379h: 7Fh", "37Ah: CCh"}));

        // After the typing test has cleared the area, readings start on top.
        static_cast<Form1*>(main)->ArmTypingTest();
        Click(main, "Command1");
        QCOMPARE(Lines(main, "Picture1"), QStringList({" Click screen and then wait....", "378h: DFh"}));
    }

    void portMonitorHexHasNoLeadingZero_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("zero") << 0 << "37Ah: 0h";
        QTest::newRow("one digit") << 8 << "37Ah: 8h";
        QTest::newRow("two digits") << 0xAB << "37Ah: ABh";
        QTest::newRow("all ones") << 255 << "37Ah: FFh";
    }

    void portMonitorHexHasNoLeadingZero()
    {
        QFETCH(int, value);
        QFETCH(QString, line);
        // Ignores writes and answers the same value for each register, so the start-up code and
        // the scan cannot change what is read. It is declared before the world, which holds its
        // address, and so outlives it.
        struct FixedPort : Port {
            Int16 value = 0;
            void vbOut(Int16, Int16) override {}
            Int16 vbInp(Int16) override { return value; }
        } port;
        port.value = Int16(value);
        TestWorld world(&port);
        auto* main = static_cast<Form1*>(world.Start());
        // Called directly with the label the button would use; only the digits after it vary
        // between the rows.
        main->ShowPortRegister(ControlRegister, QStringLiteral("37Ah: "));
        QCOMPARE(Lines(main, "Picture1"), QStringList({line}));
    }

    void typingTestCountsChordsAndPrintsTheResult()
    {
        TestWorld world;
        auto* main = static_cast<Form1*>(world.Start());
        // Timer3 runs the wait before the test and Timer2 the counted minute; the two must not run
        // together.
        auto* wait = Find<QTimer>(main, "Timer3");
        auto* minute = Find<QTimer>(main, "Timer2");

        Click(main, "Command6");
        QCOMPARE(Lines(main, "Picture1"), QStringList({" Click screen and then wait...."}));
        QVERIFY(wait->isActive());
        QCOMPARE(wait->interval(), 5000);
        QVERIFY(!minute->isActive());
        world.PressChord(LetterA);  // during the wait: not counted
        QCOMPARE(world.engine.TypingTestOn, Int16(0));

        // Stands in for the end of the five-second wait. The wait timer is still running here, so
        // the method has to stop it itself, or it would start the test a second time.
        main->StartTypingTest();
        QCOMPARE(Lines(main, "Picture1"), QStringList({" Timer on. Start typing!"}));
        QCOMPARE(world.engine.TypingTestOn, Int16(1));
        QCOMPARE(world.engine.TypedCount, Int16(0));
        QVERIFY(!wait->isActive());
        QVERIFY(minute->isActive());
        QCOMPARE(minute->interval(), 60000);

        // Two chords in each of five rounds: the count must reach exactly 10, and the editing keys
        // below must leave it there.
        for (int i = 0; i < 5; ++i) {
            world.PressChord(LetterA);
            world.PressChord(LetterG);
        }
        world.PressChord(Backspace);  // editing keys do not count
        world.PressChord(ArrowUp);
        QCOMPARE(world.engine.TypedCount, Int16(10));
        world.PressChord(Space);      // space does
        QCOMPARE(world.engine.TypedCount, Int16(11));

        // Called before the minute is over, so it has to stop the minute timer too. The count is
        // printed as it is, with no scaling by the time passed: 11 chords give 11 char/min.
        main->EndTypingTest();
        QCOMPARE(Lines(main, "Picture1"), QStringList({"**** Time is up ****  11 char/min"}));
        QCOMPARE(world.engine.TypingTestOn, Int16(0));
        QVERIFY(!minute->isActive());
        world.PressChord(LetterA);  // after the minute: not counted, result kept
        QCOMPARE(world.engine.TypedCount, Int16(11));

        // A new test starts again from nothing.
        main->ArmTypingTest();
        // The count still stands at 11 from the run before, so a result of 0 shows that starting
        // resets it.
        main->StartTypingTest();
        main->EndTypingTest();
        QCOMPARE(Lines(main, "Picture1"), QStringList({"**** Time is up ****  0 char/min"}));
    }

    // The timers drive the handlers: shortened here so the test need not
    // wait a minute.
    void typingTestTimersFireOnceEach()
    {
        TestWorld world;
        auto* main = static_cast<Form1*>(world.Start());
        auto* wait = Find<QTimer>(main, "Timer3");
        auto* minute = Find<QTimer>(main, "Timer2");

        main->ArmTypingTest();
        // Restarts the running timer with 5 ms in place of 5000; its connection to the handler
        // stays as it was.
        wait->start(5);
        QTRY_COMPARE(Lines(main, "Picture1"), QStringList({" Timer on. Start typing!"}));
        QVERIFY(!wait->isActive());
        QCOMPARE(minute->interval(), 60000);
        // Typed before the minute is shortened. Afterwards the test could end before the chord is
        // counted, and the result would be 0.
        world.PressChord(LetterA);
        minute->start(5);
        QTRY_COMPARE(Lines(main, "Picture1"), QStringList({"**** Time is up ****  1 char/min"}));
        QVERIFY(!minute->isActive());
        // Six times the 5 ms interval, long enough for a timer that repeats to fire again and
        // change the printed line.
        QTest::qWait(30);  // neither fires again
        QCOMPARE(Lines(main, "Picture1"), QStringList({"**** Time is up ****  1 char/min"}));
    }

    void closingTheMainWindowStopsPollingAndTheIndicatorClosesAfterIt()
    {
        TestWorld world;
        QWidget* main = world.Start();
        // A guarded pointer, because the window deletes itself after closing; it turning null at
        // the end is the proof of that.
        QPointer<QWidget> indicator = world.windows.Find(FormId::Form5);
        // Waits until polling is seen to work. Without this, the missing ticks after the close
        // would prove nothing.
        QTRY_COMPARE(world.keyboard.vbInp(DataRegister), Int16(255 - 32));

        QVERIFY(main->close());
        // The closed window is deleted by a deferred event, which waits for an event loop.
        // Delivering it here makes the deletion complete before the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(world.windows.Find(FormId::Form1), nullptr);
        QCOMPARE(world.strips.Area(Strip::Main), nullptr);

        // No more ticks: a held key is never picked up.
        world.keyboard.SetSwitch(1, true);
        // Longer than three of the poll timer's 30 ms intervals, so a timer still running would
        // have picked up key A.
        QTest::qWait(100);
        QCOMPARE(world.engine.HeldChord, Int16(0));

        // The close steps find no main strip and print nowhere.
        QVERIFY(indicator && indicator->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(world.engine.IndicatorShown, Int16(0));
        QVERIFY(indicator.isNull());
    }

    void aboutWindowIsMadeAfreshEachTime()
    {
        TestWorld world;
        world.Start();
        QWidget* about = world.windows.Open(FormId::Form10);
        auto* text = Find<QLineEdit>(about, "Text1");
        QTest::keyClicks(text, "edited");
        // Makes sure the typing changed the box; otherwise the comparison with the new window's
        // text would hold even for a window that was kept.
        QVERIFY(text->text() != CreditLine());
        QVERIFY(about->close());
        // Completes the deletion of the old window, so that Open() cannot find it and OpenCopies()
        // does not count it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* again = world.windows.Open(FormId::Form10);
        QCOMPARE(Find<QLineEdit>(again, "Text1")->text(), CreditLine());
        QCOMPARE(OpenCopies("Form10"), 1);
    }
};

QTEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
