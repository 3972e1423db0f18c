// Every window of the program by keyboard, from one table, offscreen: each
// has the program's icon and its keys (Ctrl+Q, Ctrl+Comma the settings,
// Ctrl+L the trainer), Escape closes it but the main window, and Escape in
// an open drop-down list closes the list alone.
#include "tests/windows/test_world.h"

#include "windows/learn_window.h"
#include "options/settings_file.h"
#include "desktop/settings_window.h"

#include <QAccessible>
#include <QComboBox>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace drev;
using namespace drev::test;

namespace {

// One row of the table that the tests loop over. open is called with the windows of a TestWorld
// made for that row alone; name goes into the failure messages, since all rows run inside one test
// function. The drop-down test also picks its rows by the names "settings" and "trainer", so a
// renamed row would drop out of it.
struct WindowCase {
    const char* name;
    std::function<QWidget*(ProgramWindows&)> open;
    bool escapeCloses;
};

QWidget* OpenForm(ProgramWindows& windows, FormId form) { return windows.Open(form); }

const WindowCase Windows[] = {
    {"main window", [](ProgramWindows& w) { return OpenForm(w, FormId::Form1); }, false},
    {"help", [](ProgramWindows& w) { return OpenForm(w, FormId::Form2); }, true},
    {"wiring schematic", [](ProgramWindows& w) { return OpenForm(w, FormId::Form3); }, true},
    {"Symbols and 123 chart", [](ProgramWindows& w) { return OpenForm(w, FormId::Form4); }, true},
    {"punctuation chart", [](ProgramWindows& w) { return OpenForm(w, FormId::Form6); }, true},
    {"control chords chart", [](ProgramWindows& w) { return OpenForm(w, FormId::Form7); }, true},
    {"navigation chart", [](ProgramWindows& w) { return OpenForm(w, FormId::Form8); }, true},
    {"accents chart", [](ProgramWindows& w) { return OpenForm(w, FormId::Form9); }, true},
    {"About", [](ProgramWindows& w) { return OpenForm(w, FormId::Form10); }, true},
    {"back panel", [](ProgramWindows& w) { return OpenForm(w, FormId::Form11); }, true},
    {"trainer", [](ProgramWindows& w) -> QWidget* { return OpenLearnWindow(w); }, true},
    {"settings",
     [](ProgramWindows& w) { return OpenSettingsWindow(&w, SettingsFilePath(), "/usr/bin/drev-keyboard"); }, true},
};

int ShortcutsFor(QWidget* window, const QKeySequence& keys)
{
    // Counting instead of searching also catches a doubled shortcut: Qt treats two equal shortcuts
    // in one window as ambiguous and activates neither. A shortcut owned by a control inside the
    // window is no direct child and does not count.
    int found = 0;
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        found += shortcut->key() == keys;
    return found;
}

// Picks the widget a real key press would reach: the focused one if it lies in this window, else
// the window itself. Callers ask again before each key, since the last one may have moved the
// focus.
QWidget* KeyTarget(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == window ? focus : window;
}

}  // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(home.isValid());
        // Set before the first window is opened, so code that looks up the XDG folders finds the
        // temporary ones and not the user's own. home is a member because its folder is deleted
        // with it and must outlast the tests.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    // Runs after each test function, also after a failed one: a failing QVERIFY2 returns at once
    // and skips the CloseAllWindows at the end of the loop body.
    void cleanup() { CloseAllWindows(); }

    void everyWindowHasTheProgramsKeysAndIconAndEscapeCloses()
    {
        for (const WindowCase& c : Windows) {
            const QByteArray what(c.name);
            TestWorld world;
            int settingsOpened = 0;
            world.choices.openSettings = [&settingsOpened] { ++settingsOpened; };
            world.Start();
            QWidget* window = c.open(world.windows);
            QVERIFY2(QTest::qWaitForWindowActive(window), what);
            QVERIFY2(!window->windowIcon().isNull(), what);
            QVERIFY2(ShortcutsFor(window, QKeySequence(Qt::CTRL | Qt::Key_Q)) == 1, what);

            QTest::keyClick(KeyTarget(window), Qt::Key_Comma, Qt::ControlModifier);
            QVERIFY2(settingsOpened == 1, what);

            QTest::keyClick(KeyTarget(window), Qt::Key_L, Qt::ControlModifier);
            QVERIFY2(world.windows.FindLearnWindow() != nullptr, what);
            QTRY_VERIFY2(world.windows.FindLearnWindow()->isActiveWindow(), what);
            // In the trainer's own row Ctrl+L leads back to the same window, which has to stay
            // open for the Escape step. In the other rows the trainer is closed and the window
            // made active again, so that Escape is tried on the window in front.
            if (world.windows.FindLearnWindow() != window) {
                world.windows.FindLearnWindow()->close();
                window->activateWindow();
                QVERIFY2(QTest::qWaitForWindowActive(window), what);
            }

            // Closing may delete the window. The QPointer then turns null, and null counts as
            // closed. For the main window the left side of the check is false, as it is still
            // visible, and so equals escapeCloses.
            QPointer<QWidget> kept(window);
            QTest::keyClick(KeyTarget(window), Qt::Key_Escape);
            QTest::qWait(0);
            QVERIFY2((kept == nullptr || !kept->isVisible()) == c.escapeCloses, what);
            CloseAllWindows();
        }
    }

    // A list opened in the settings window and in the trainer: Escape
    // closes the list, the window stays; the next Escape closes it.
    void escapeInAnOpenListClosesOnlyTheList()
    {
        for (const WindowCase& c : Windows) {
            const QByteArray what(c.name);
            if (what != "settings" && what != "trainer")
                continue;
            TestWorld world;
            world.Start();
            QWidget* window = c.open(world.windows);
            QVERIFY2(QTest::qWaitForWindowActive(window), what);
            auto* list = window->findChild<QComboBox*>();
            QVERIFY2(list != nullptr, what);
            list->setFocus();
            // Alt+Down opens a combo box's list as a popup of its own. The first Escape goes to
            // that popup, the second to the window.
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY2(QApplication::activePopupWidget() != nullptr, what);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTRY_VERIFY2(QApplication::activePopupWidget() == nullptr, what);
            QVERIFY2(window->isVisible(), what);
            QTest::keyClick(KeyTarget(window), Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), what);
            CloseAllWindows();
        }
    }

    // A drop-down list's name carries its value, kept up as it changes.
    void everyListIsNamedWithItsChoice()
    {
        for (const WindowCase& c : Windows) {
            TestWorld world;
            world.Start();
            QWidget* window = c.open(world.windows);
            for (QComboBox* list : window->findChildren<QComboBox*>()) {
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(list);
                QVERIFY2(spoken->text(QAccessible::Name).endsWith(QStringLiteral(": ") + list->currentText()),
                         qPrintable(spoken->text(QAccessible::Name)));
                // The last entry is chosen to bring about a change and the name is read again, so
                // a name fixed when the window was built fails here. A list with a single entry
                // keeps its choice.
                list->setCurrentIndex(list->count() - 1);
                QVERIFY2(spoken->text(QAccessible::Name).endsWith(QStringLiteral(": ") + list->currentText()),
                         qPrintable(spoken->text(QAccessible::Name)));
                QCOMPARE(spoken->relations(QAccessible::Label).size(), 0);
            }
            CloseAllWindows();
        }
    }

    // The trainer's chord area is left with Tab and Shift+Tab, as any field.
    void theChordAreaIsLeftWithTab()
    {
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        QWidget* area = Find(trainer, "ChordArea");
        QCOMPARE(QApplication::focusWidget(), area);
        QTest::keyClick(area, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != area);
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), area);
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
