// Chords typed through the program's own key events land in the typing area
// that start-up gave the focus, and the typing test counts them; with the
// typing area named as the typer's target, they land there also while a
// button or another window of the program has the focus.
#include "tests/windows/test_world.h"

#include "windows/KEYS.h"
#include "platform/typer/qt_typer.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace drev;
using namespace drev::test;

class TypingAreaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { CloseAllWindows(); }

    void chordsTypeIntoText1()
    {
        QtTyper keyEvents;
        KeyStringTyper typer(keyEvents);
        TestWorld world(nullptr, &typer);
        auto* main = static_cast<Form1*>(world.Start());
        auto* text = main->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        QVERIFY(QTest::qWaitForWindowActive(main));

        main->StartTypingTest();
        world.PressChord({4, 5});     // g
        world.PressChord({1});        // a
        world.PressChord({4, 5, 6});  // space
        world.PressChord({2, 5});     // Shift, then
        world.PressChord({1});        // A
        world.PressChord({1, 2, 3});  // backspace
        world.PressChord({3});        // c
        QTRY_COMPARE(text->toPlainText(), QStringLiteral("ga c"));
        main->EndTypingTest();
        QCOMPARE(main->findChild<PictureArea*>(QStringLiteral("Picture1"))->PrintedLines(),
                 QStringList({"**** Time is up ****  5 char/min"}));
    }

    void chordsTypeIntoText1WhateverOfTheProgramHasTheFocus()
    {
        QtTyper keyEvents;
        KeyStringTyper typer(keyEvents);
        TestWorld world(nullptr, &typer);
        auto* main = static_cast<Form1*>(world.Start());
        auto* text = main->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        SetTypingArea(text);
        QVERIFY(QTest::qWaitForWindowActive(main));

        main->findChild<QWidget*>(QStringLiteral("Command6"))->setFocus();  // the typing test's button
        world.PressChord({1});  // a
        QTRY_COMPARE(text->toPlainText(), QStringLiteral("a"));
        QWidget* help = world.windows.Open(FormId::Form2);
        QVERIFY(QTest::qWaitForWindowActive(help));
        world.PressChord({3});  // c
        QTRY_COMPARE(text->toPlainText(), QStringLiteral("ac"));
        SetTypingArea(nullptr);
    }

    // A practised Ctrl chord types into the typing area and drives none of
    // the program's shortcuts: Ctrl, then l opens no trainer, Ctrl, then
    // the comma no settings (nor would Ctrl, then q quit).
    void typedCtrlKeysAreNoShortcutsOfTheProgram()
    {
        QtTyper keyEvents;
        KeyStringTyper typer(keyEvents);
        TestWorld world(nullptr, &typer);
        int settingsOpened = 0;
        world.choices.openSettings = [&settingsOpened] { ++settingsOpened; };
        auto* main = static_cast<Form1*>(world.Start());
        auto* text = main->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        QVERIFY(QTest::qWaitForWindowActive(main));
        const std::initializer_list<int> ctrl = {1, 2, 3, 4, 6};
        world.PressChord(ctrl);
        world.PressChord({1, 5, 6});  // l
        world.PressChord(ctrl);
        world.PressChord({3, 5});     // ,
        world.PressChord({1});        // a: the keys typed before it have been delivered once it is there
        QTRY_COMPARE(text->toPlainText(), QStringLiteral("a"));
        QVERIFY(world.windows.FindLearnWindow() == nullptr);
        QCOMPARE(settingsOpened, 0);
    }
};

QTEST_MAIN(TypingAreaTest)
#include "typing_area_test.moc"
