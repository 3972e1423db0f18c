// The layout editor, on the offscreen platform: a cell set by typing its
// chord or pressing it, checked by the layout file's reader, the chart
// redrawn with it, and the layout saved where the settings window's Layout
// list finds it.
#include "tests/windows/test_world.h"

#include "desktop/layout_editor.h"
#include "platform/layouts/layout_files.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace drev;
using namespace drev::test;

// Each test drives the editor as a user would, finding its controls by object name, filling them
// in and clicking, then reading the outcome label, the cell list or the saved layout. The chord
// tests put a TestWorld behind the editor to see who receives a chord.
class LayoutEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Cleanup closes the last window after each test, which would otherwise ask the application to
    // quit while later tests still need it.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        // A fresh directory for each test, so a layout saved by one is not found by the next.
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
        qputenv("DREV_SHIPPED_LAYOUTS", DREV_SOURCE_DIR "/layouts");
    }
    void cleanup()
    {
        // Runs after a failed test too, as a failed check only returns from the test function. The
        // windows go first, while the paths they were opened with still hold.
        CloseAllWindows();
        qunsetenv("DREV_SHIPPED_LAYOUTS");
        qunsetenv("XDG_DATA_HOME");
    }

    void aCellIsCheckedShownInTheChartAndSaved()
    {
        QWidget* editor = OpenLayoutEditor(nullptr);
        // Each named control that takes Tab focus needs an accessible name. The line edit inside a
        // spin box is Qt's own part and is passed over.
        for (QWidget* control : editor->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus && !control->objectName().isEmpty() &&
                control->objectName() != QStringLiteral("qt_spinbox_lineedit"))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        const QImage before = Find<QLabel>(editor, "Chart")->pixmap().toImage();
        QVERIFY(!before.isNull());

        Set(editor, "BE", "\xC3\x9F");  // the Shift chord: refused, in the reader's words
        QVERIFY2(Outcome(editor).startsWith(QStringLiteral("Not set: BE is the Shift chord")), qPrintable(Outcome(editor)));
        QCOMPARE(Find<QListWidget>(editor, "Cells")->count(), 0);

        // Digits stand for keys by position, 1 for A, 4 for D and 5 for E, so "145" is listed as
        // ADE.
        Set(editor, "145", "\xC3\x9F");  // A+D+E by its dots: ß
        QCOMPARE(Find<QListWidget>(editor, "Cells")->item(0)->text(), QString::fromUtf8("ADE letters \"\xC3\x9F\""));
        QVERIFY(Find<QLabel>(editor, "Chart")->pixmap().toImage() != before);
        // "145" and "ADE" in the same column are one cell, so the count stays 1 and the later
        // text, ł, is what the saved file must hold.
        Set(editor, "ADE", "\xC5\x82");  // the same cell again: replaced
        QCOMPARE(Find<QListWidget>(editor, "Cells")->count(), 1);

        Find<QLineEdit>(editor, "LayoutId")->setText(QStringLiteral("My layout"));
        Find<QPushButton>(editor, "Save")->click();
        QVERIFY2(Outcome(editor).startsWith(QStringLiteral("Not saved: 'My layout' is no layout name")),
                 qPrintable(Outcome(editor)));
        Find<QLineEdit>(editor, "LayoutId")->setText(QStringLiteral("mine"));
        Find<QLineEdit>(editor, "LayoutName")->setText(QStringLiteral("Mine"));
        Find<QPushButton>(editor, "Save")->click();
        QVERIFY2(Outcome(editor).startsWith(QStringLiteral("Saved as ")), qPrintable(Outcome(editor)));
        // Read back by the id, not the display name, through the same data directory the editor
        // saved to.
        const LoadedLayout saved = LoadNamedLayout("mine");
        // Must come before the lines below, which dereference the layout.
        QVERIFY2(saved.layout, saved.error.c_str());
        QCOMPARE(QString::fromStdString(saved.layout->name), QStringLiteral("Mine"));
        QCOMPARE(saved.layout->cells.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(saved.layout->cells[0].keyString), QString::fromUtf8("\xC5\x82"));
    }

    void aChordIsPickedByPressingItAndTheTrainerHearsAgainAfter()
    {
        TestWorld world;
        std::vector<int> trainerHeard;
        QObject trainer;
        world.windows.ListenToChords(&trainer, [&trainerHeard](int code) { trainerHeard.push_back(code); });
        QWidget* editor = OpenLayoutEditor(&world.windows);
        Find<QPushButton>(editor, "PressChord")->click();
        // The code is the sum of the key bits, 1 for A, 4 for C and 32 for F. The waiting editor
        // takes this one chord and the trainer does not hear it; the next, code 1, goes to the
        // trainer again.
        world.windows.ChordActedOn(37);  // A+C+F
        QCOMPARE(Find<QLineEdit>(editor, "Chord")->text(), QStringLiteral("ACF"));
        QVERIFY(trainerHeard.empty());
        world.windows.ChordActedOn(1);
        QCOMPARE(trainerHeard, std::vector<int>{1});
        // The editor was given world.windows, so it is closed before the world goes out of scope.
        CloseAllWindows();
    }

    // An editor closed while it waits for a chord leaves the chords to the trainer.
    void anEditorClosedWhileItWaitsLeavesTheChordsToTheTrainer()
    {
        TestWorld world;
        std::vector<int> trainerHeard;
        QObject trainer;
        world.windows.ListenToChords(&trainer, [&trainerHeard](int code) { trainerHeard.push_back(code); });
        QPointer<QWidget> editor = OpenLayoutEditor(&world.windows);
        Find<QPushButton>(editor, "PressChord")->click();
        editor->close();
        // The window may be deleted only once events are processed; the pointer turns null then,
        // and this check runs the event loop until it does.
        QTRY_VERIFY(editor.isNull());
        world.windows.ChordActedOn(37);
        QCOMPARE(trainerHeard, std::vector<int>{37});
    }

    void aShippedLayoutIsAStart()
    {
        QWidget* editor = OpenLayoutEditor(nullptr);
        auto* start = Find<QComboBox>(editor, "StartFrom");
        const int german = start->findText(QStringLiteral("German (shipped)"));
        // findText gives -1 for a missing entry, and 0 would be the first entry of the list.
        QVERIFY(german > 0);
        start->setCurrentIndex(german);
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the test emits it itself.
        emit start->activated(german);
        // The number of cells in the shipped German layout; a change to that file changes it here
        // too.
        QCOMPARE(Find<QListWidget>(editor, "Cells")->count(), 4);
        QCOMPARE(Find<QLineEdit>(editor, "LayoutId")->text(), QStringLiteral("german"));
    }

private:
    static void Set(QWidget* editor, const char* chord, const char* keyString)
    {
        Find<QLineEdit>(editor, "Chord")->setText(QString::fromUtf8(chord));
        // Index 0 is the letters column, as the listed cell "ADE letters" shows. It is set on each
        // call, so cells differ only by chord.
        Find<QComboBox>(editor, "Column")->setCurrentIndex(0);
        Find<QLineEdit>(editor, "KeyString")->setText(QString::fromUtf8(keyString));
        Find<QPushButton>(editor, "SetCell")->click();
    }
    static QString Outcome(QWidget* editor) { return Find<QLabel>(editor, "Outcome")->text(); }

    // Owns the current test's data directory, which is removed from disk when the next init
    // replaces it or the test object goes.
    std::unique_ptr<QTemporaryDir> data_;
};

QTEST_MAIN(LayoutEditorTest)
#include "layout_editor_test.moc"
