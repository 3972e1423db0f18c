// The windows as a screen reader meets them, on the offscreen platform:
// names and descriptions beside the captions, the windows' roles, the
// status strips in words, what is announced, the charts as text, Escape and
// Ctrl+Tab.
#include "tests/windows/test_world.h"

#include "windows/KEYS.h"
#include "windows/accessibility/announcer.h"
#include "windows/accessibility/chart_text_view.h"
#include "windows/widgets/picture_area.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QtTest>

using namespace drev;
using namespace drev::test;

namespace {

constexpr FormId AllForms[] = {FormId::Form1, FormId::Form2, FormId::Form3, FormId::Form4,
                               FormId::Form5, FormId::Form6, FormId::Form7, FormId::Form8,
                               FormId::Form9, FormId::Form10, FormId::Form11};

// The interface comes from Qt's own cache and stays Qt's property, so callers must not delete it.
// It reports what a screen reader would be told, not what is painted.
QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

QString SpokenName(QObject* object) { return Accessible(object)->text(QAccessible::Name); }

QString StripText(QWidget* window, const char* strip)
{
    QAccessibleTextInterface* text = Accessible(Find(window, strip))->textInterface();
    return text->text(0, text->characterCount());
}

// The announcer's node, in whichever visible window holds it.
QWidget* ShownAnnouncement()
{
    // The node counts only when both it and its window are visible. Null means that nothing is
    // shown yet; callers poll with the QTRY macros because the node appears some time after the
    // announcement was made.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QWidget* node = Find(window, "Announcement"); node != nullptr && window->isVisible() && node->isVisible())
            return node;
    return nullptr;
}

// The chord keys 1 (A) to 6 (F).
const std::initializer_list<int> ShiftChord = {2, 5};

}  // namespace

// Each test builds its own TestWorld, so latches, strips and open windows start afresh. Slots
// ending in _data fill the rows for the test of the same name and are not tests themselves.
class WindowWordsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { CloseAllWindows(); }

    void everyTabStopHasANameAndADescription()
    {
        TestWorld world;
        world.Start();
        for (FormId form : AllForms) {
            QWidget* window = world.windows.Open(form);
            for (QWidget* control : window->findChildren<QWidget*>()) {
                // The mask also catches StrongFocus and WheelFocus, which contain the TabFocus
                // bit. findChildren returns hidden controls and child windows too: hidden controls
                // are checked like the rest, windows are left out.
                if (!(control->focusPolicy() & Qt::TabFocus) || control->isWindow())
                    continue;
                const QByteArray what = window->objectName().toLatin1() + "." + control->objectName().toLatin1();
                QVERIFY2(!SpokenName(control).isEmpty(), what.constData());
                QVERIFY2(!Accessible(control)->text(QAccessible::Description).isEmpty(), what.constData());
            }
        }
    }

    void captionsStayAsTheyAreBesideTheirNames_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        // The caption doubles as the row's name in the test output, so two rows with one caption
        // could not be told apart there. The form travels as an int and is cast back to FormId in
        // the test.
        const auto row = [](FormId form, const char* control, const char* caption, const char* name) {
            QTest::addRow("%s", caption) << int(form) << QByteArray(control) << QString::fromLatin1(caption)
                                         << QString::fromLatin1(name);
        };
        row(FormId::Form1, "Command4", "hlp", "Help");
        row(FormId::Form1, "Command5", "HW", "Wiring schematic");
        row(FormId::Form1, "Command6", "Timer: 1 min", "One-minute typing test");
        row(FormId::Form2, "Command1", "123/SYM", "Symbols and 123 chart");
        row(FormId::Form2, "Command5", "CONT", "Control chords chart");
        row(FormId::Form2, "Command6", "NAVIG", "Navigation chart");
        row(FormId::Form2, "Command4", "PUNCT", "Punctuation chart");
        row(FormId::Form2, "Command8", "inton.", "Accent marks chart");
        row(FormId::Form2, "Command10", "BACK!", "Back panel picture");
        row(FormId::Form5, "Command1", "Symbols", "Symbols and 123 chart");
    }

    void captionsStayAsTheyAreBesideTheirNames()
    {
        QFETCH(int, form);
        QFETCH(QByteArray, control);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        TestWorld world;
        world.Start();
        auto* button = Find<QAbstractButton>(world.windows.Open(FormId(form)), control.constData());
        QCOMPARE(button->text(), caption);
        QCOMPARE(SpokenName(button), name);
        QCOMPARE(Accessible(button)->role(), QAccessible::Button);
    }

    void theTypingAreaIsNamed()
    {
        TestWorld world;
        QWidget* main = world.Start();
        QCOMPARE(SpokenName(Find(main, "Text1")), QStringLiteral("Typing area"));
    }

    // For nine of the forms the name is compared with the live window title, so a new title needs
    // no change here. Form1 and Form5 have their spoken names written out, because these are set
    // apart from the title.
    void windowsAreFramesNamedByTheirCaptions()
    {
        TestWorld world;
        world.Start();
        for (FormId form : AllForms) {
            QWidget* window = world.windows.Open(form);
            QCOMPARE(Accessible(window)->role(), QAccessible::Window);
            // The indicator's caption keeps its spelling; its name is said right.
            // The main window's is said in short, at each return of the focus.
            const QString expected = form == FormId::Form5   ? QStringLiteral("DREV Mode indicator")
                                     : form == FormId::Form1 ? QStringLiteral("The DREV Back Panel Keyboard in Use")
                                                             : window->windowTitle();
            QCOMPARE(SpokenName(window), expected);
        }
        QCOMPARE(world.windows.Find(FormId::Form5)->windowTitle(), QStringLiteral("DREV Mode indictor"));
    }

    // Follows a mode change through its stages: the chord changes the strip's words, the words are
    // recorded as the last announcement at once, and the notification node shows them only after
    // control returns to the event loop. Hence plain QCOMPARE for the first two and a QTRY macro
    // for the node.
    void stripsAreStatusBarsInWordsAndEachChangeIsAnnounced()
    {
        TestWorld world;
        QWidget* main = world.Start();
        QWidget* indicator = world.windows.Find(FormId::Form5);
        QCOMPARE(Accessible(Find(indicator, "Picture1"))->role(), QAccessible::StatusBar);
        QCOMPARE(Accessible(Find(main, "Picture2"))->role(), QAccessible::StatusBar);
        QCOMPARE(SpokenName(Find(indicator, "Picture1")), QStringLiteral("Letters"));
        QCOMPARE(StripText(indicator, "Picture1"), QStringLiteral("Letters"));
        // The main window's strip is empty while the indicator is open, and tells the mode all the same.
        QCOMPARE(SpokenName(Find(main, "Picture2")), QStringLiteral("Letters"));
        QVERIFY(Find<PictureArea>(main, "Picture2")->PrintedLines().isEmpty());

        QVERIFY(QTest::qWaitForWindowActive(main));  // the focus it has, before the events are let through
        QWidget* focus = QApplication::focusWidget();
        world.PressChord(ShiftChord);
        QCOMPARE(SpokenName(Find(indicator, "Picture1")), QStringLiteral("Letters, Shift"));
        QCOMPARE(LastAnnouncement(), QStringLiteral("Letters, Shift"));
        // Said through a shown notification, in a visible window, once the turn of the event loop ends.
        QTRY_VERIFY(ShownAnnouncement() != nullptr);
        QWidget* node = ShownAnnouncement();
        QVERIFY(node != nullptr);
        QCOMPARE(Accessible(node)->role(), QAccessible::Notification);
        QCOMPARE(SpokenName(node), QStringLiteral("Letters, Shift"));
        QCOMPARE(QApplication::focusWidget(), focus);

        // The same words on the other strip are not said again.
        Announce(QStringLiteral("nothing since"));
        // Closing the indicator leaves the main window's strip to show the mode, which is still
        // Shift. The marker text announced just before would be replaced if that strip spoke, so
        // finding it unchanged proves the silence.
        QVERIFY(indicator->close());
        QCOMPARE(SpokenName(Find(main, "Picture2")), QStringLiteral("Letters, Shift"));
        QCOMPARE(LastAnnouncement(), QStringLiteral("nothing since"));

        // With the indicator gone, the main window speaks.
        world.PressChord(ShiftChord);
        // The Shift chord on top of a latched Shift gives caps lock. LastAnnouncement holds just
        // the newest text, whereas the node joins what is still waiting: "nothing since" and
        // "Capitals, Caps lock" become one text, so the earlier one is not lost.
        QCOMPARE(LastAnnouncement(), QStringLiteral("Capitals, Caps lock"));
        // Said in one with what was announced earlier in the same turn of the event loop.
        QTRY_COMPARE(SpokenName(ShownAnnouncement()), QStringLiteral("nothing since, Capitals, Caps lock"));
    }

    void suspendedChordKeysAreAnnouncedAndDescribed()
    {
        TestWorld world;
        QWidget* main = world.Start();
        auto* strip = Find<PictureArea>(world.windows.Find(FormId::Form5), "Picture1");
        const QString off = QStringLiteral("Chord keys: off, the keys type their own letters");
        // The text given here serves twice, as the announcement and as part of the strip's
        // description. The name stays with the mode, so a reader can still ask for that while the
        // chord keys are off.
        world.strips.SetChordKeysSuspended(true, off);
        QCOMPARE(LastAnnouncement(), off);
        QVERIFY(strip->Marked());
        QVERIFY(Accessible(strip)->text(QAccessible::Description).contains(off));
        QCOMPARE(SpokenName(strip), QStringLiteral("Letters"));  // the mode itself is unchanged

        world.strips.SetChordKeysSuspended(false, QStringLiteral("Chord keys: on"));
        QCOMPARE(LastAnnouncement(), QStringLiteral("Chord keys: on"));
        QVERIFY(!Find<PictureArea>(main, "Picture2")->Marked());
    }

    void typingTestAndPortMonitorAreAnnounced()
    {
        TestWorld world;
        auto* main = static_cast<Form1*>(world.Start());
        // The three stages are called directly, in the order arm, start, end, so the test does not
        // wait out the minute. The one chord pressed between start and end gives the 1 in the
        // result.
        main->ArmTypingTest();
        QCOMPARE(LastAnnouncement(), QStringLiteral("Click screen and then wait...."));
        main->StartTypingTest();
        QCOMPARE(LastAnnouncement(), QStringLiteral("Timer on. Start typing!"));
        world.PressChord({1});
        main->EndTypingTest();
        QCOMPARE(LastAnnouncement(), QStringLiteral("Time is up 1 char/min"));
        QTest::mouseClick(Find<QAbstractButton>(main, "Command1"), Qt::LeftButton);
        QCOMPARE(LastAnnouncement(), QStringLiteral("378h: DFh"));
    }

    void typingTestFocusWarningAndResultForScreenReaders()
    {
        TestWorld world;
        auto* main = static_cast<Form1*>(world.Start());
        QVERIFY(QTest::qWaitForWindowActive(main));
        // The focus is put on another control first, or the check after arming could not tell
        // whether arming moved it to the typing area.
        Find(main, "Command6")->setFocus();
        main->ArmTypingTest();
        QCOMPARE(QApplication::focusWidget(), Find(main, "Text1"));
        main->StartTypingTest();
        auto* warning = main->findChild<QTimer*>(QStringLiteral("TenSecondsLeft"));
        QVERIFY(warning && warning->isActive());
        // 50000 ms into a test of 60 seconds leaves ten, which is what the warning says.
        QCOMPARE(warning->interval(), 50000);

        // Chords through the poll timer, as the user types them: a letter, then Backspace.
        const auto chordOnWiring = [&](std::initializer_list<int> keys) {
            // Both waits are needed: the switches must stay closed until a poll has seen them, and
            // then open until a poll has seen that too. Without the second wait, A and then A+B+C
            // could run together into one chord.
            for (int key : keys) world.keyboard.SetSwitch(key, true);
            QTRY_VERIFY(world.engine.HeldChord != 0);
            world.keyboard.OpenAllSwitches();
            QTRY_VERIFY(world.engine.HeldChord == 0);
        };
        chordOnWiring({1});
        chordOnWiring({1, 2, 3});
        // Restarting the timer with 0 makes it fire at the next turn of the event loop and not
        // after 50 seconds.
        warning->start(0);
        QTRY_COMPARE(LastAnnouncement(), QStringLiteral("Ten seconds left"));
        main->EndTypingTest();
        QVERIFY(!warning->isActive());
        auto* picture = Find<PictureArea>(main, "Picture1");
        // The letter was typed and erased again, yet it still counts: the result is 1, with the
        // correction counted apart. The picture prints only the speed; the correction is found in
        // the text interface, and the name carries neither.
        QCOMPARE(picture->PrintedLines(), QStringList({"**** Time is up ****  1 char/min"}));
        QCOMPARE(Accessible(picture)->text(QAccessible::Name), QStringLiteral("Device picture"));
        QAccessibleTextInterface* text = Accessible(picture)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()),
                 QStringLiteral("Typing test result: 1 char/min, 1 corrected with Backspace"));
        // The picture is a Tab stop with an action: Space says its text.
        picture->setFocus();
        QTest::keyClick(picture, Qt::Key_Space);
        QCOMPARE(LastAnnouncement(), QStringLiteral("Typing test result: 1 char/min, 1 corrected with Backspace"));
    }

    void chartTextShowsOnlyWhenTabBringsTheFocusToIt()
    {
        TestWorld world;
        world.Start();
        QWidget* hub = world.windows.Open(FormId::Form2);
        QVERIFY(QTest::qWaitForWindowActive(hub));
        auto* text = Find<ChartTextView>(hub, "ChartText");
        QCOMPARE(text->toPlainText(), ChartPlainText(charts::Chart::MainCharacters));
        QVERIFY(text->isReadOnly());
        // The window opens with the focus on the text, showing its picture.
        QCOMPARE(QApplication::focusWidget(), text);
        // The chart's part of the window, beside the buttons.
        const auto chartArea = [hub, text] { return hub->grab(text->geometry()).toImage(); };
        // The same area is grabbed with the text widget shown and then hidden. Equal pixels mean
        // that the widget, though shown and focused, does not cover the picture.
        const QImage opened = chartArea();
        text->hide();
        const QImage picture = chartArea();
        // Hiding the focused widget made Qt pass the focus on, and show() does not bring it back.
        // The Tabs below therefore start from a button, and the eighth lands on the text.
        text->show();
        QCOMPARE(opened, picture);

        // Tab round the buttons and back brings the text up over the picture.
        for (int button = 0; button < 8; ++button)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        QVERIFY(chartArea() != picture);
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(chartArea(), picture);
    }

    void escapeClosesThePictureWindowsAndTheAboutWindow_data()
    {
        QTest::addColumn<int>("form");
        for (FormId form : {FormId::Form3, FormId::Form4, FormId::Form6, FormId::Form7, FormId::Form8,
                            FormId::Form9, FormId::Form10, FormId::Form11})
            QTest::addRow("Form%d", int(form)) << int(form);
    }

    void escapeClosesThePictureWindowsAndTheAboutWindow()
    {
        QFETCH(int, form);
        TestWorld world;
        world.Start();
        QWidget* window = world.windows.Open(FormId(form));
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        // Asks by form and not through the window pointer, which may dangle once the window has
        // closed. QTRY allows for a close that finishes in a later event.
        QTRY_VERIFY(world.windows.Find(FormId(form)) == nullptr);
    }

    void tabTypesATabAndCtrlTabLeavesTheTypingArea()
    {
        TestWorld world;
        QWidget* main = world.Start();
        QVERIFY(QTest::qWaitForWindowActive(main));
        auto* text = Find<QPlainTextEdit>(main, "Text1");
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->toPlainText(), QStringLiteral("\t"));
        QCOMPARE(QApplication::focusWidget(), text);

        // Plain Tab is text here, so the typing area would hold the keyboard focus without
        // Ctrl+Tab and Ctrl+Shift+Tab as ways out. Neither may type anything: the text at the end
        // is still the one tab.
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), Find(main, "Command2"));  // the next by tab index
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Find(main, "Command1"));
        QCOMPARE(text->toPlainText(), QStringLiteral("\t"));
    }
};

// QTEST_MAIN supplies main with a QApplication. The .moc file is included after it because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(WindowWordsTest)
#include "window_words_test.moc"
