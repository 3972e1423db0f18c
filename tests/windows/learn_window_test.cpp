// The chord trainer's window, offscreen: opened by the help window's Ctrl+L,
// chords from the wiring judged as the engine acts on them, the "what does
// this chord do" switch, the reference naming the Braille table in use, the progress kept between sessions, and the plot.
#include "learn_window.h"
#include "test_world.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace drev;
using namespace drev::test;

class LearnWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataHome;

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void cleanup() { CloseAllWindows(); }

    void ctrlLOpensTheTrainerFromTheHelpWindowOnce() {
        TestWorld world;
        world.Start();
        QWidget* hub = world.windows.Open(FormId::Form2);
        QVERIFY(QTest::qWaitForWindowActive(hub));
        QVERIFY(hub->accessibleDescription().contains(QStringLiteral("Ctrl+L opens the chord trainer")));
        QTest::keyClick(hub, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(world.windows.learnWindow != nullptr);
        QWidget* trainer = world.windows.learnWindow;
        QCOMPARE(OpenLearnWindow(world.windows), trainer);
        QCOMPARE(trainer->windowTitle(), QStringLiteral("DREV Learn the chords"));
    }

    void chordsOnTheWiringAreJudgedAsTheEngineActsOnThem() {
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        auto* prompt = Find<QLineEdit>(trainer, "Prompt");
        auto* verdict = Find<QLineEdit>(trainer, "Verdict");
        QCOMPARE(prompt->text(), QStringLiteral("a: A; keys F"));
        QCOMPARE(QApplication::focusWidget(), Find(trainer, "ChordArea"));

        const auto chordOnWiring = [&](std::initializer_list<int> keys) {
            for (int key : keys) world.keyboard.SetSwitch(key, true);
            QTRY_VERIFY(world.engine.HeldChord != 0);
            world.keyboard.OpenAllSwitches();
            QTRY_VERIFY(world.engine.HeldChord == 0);
        };
        chordOnWiring({2});  // B: b, not a
        QTRY_COMPARE(verdict->text(), QStringLiteral("Wrong: B gave b. a: A; keys F"));
        chordOnWiring({1});
        QTRY_COMPARE(verdict->text(), QStringLiteral("Right: a. Next: b: B; keys D"));
        QCOMPARE(prompt->text(), QStringLiteral("b: B; keys D"));
    }

    // The reference shown in the window names the engine's table, and
    // without one lists the program's own Braille cells.
    void theReferenceNamesTheBrailleTableInUse() {
        struct NamedTable : BrailleTranslator {
            std::string_view TableName() const override { return "de-g1.ctb"; }
            bool Contracted() const override { return false; }
            BackTranslation BackTranslate(const BrailleCells&, bool) const override { return {}; }
        } table;
        for (const bool withTable : {false, true}) {
            TestWorld world;
            if (withTable)
                world.engine.UseBrailleTable(&table);
            world.Start();
            const QString reference = Find<QPlainTextEdit>(OpenLearnWindow(world.windows), "Reference")->toPlainText();
            QCOMPARE(reference.contains(QStringLiteral("\nBraille cells are read with the table de-g1.ctb.\n")),
                     withTable);
            QCOMPARE(reference.contains(QStringLiteral("\nIn Braille mode:\n")), !withTable);
            QVERIFY(reference.contains(QStringLiteral("\nIn abc mode:\n")));
            CloseAllWindows();
        }
        // A table chosen while the trainer is open: named when it is active again.
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        QVERIFY(QTest::qWaitForWindowActive(world.windows.Open(FormId::Form2)));
        world.engine.UseBrailleTable(&table);
        OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        QVERIFY(Find<QPlainTextEdit>(trainer, "Reference")->toPlainText().contains(
            QStringLiteral("Braille cells are read with the table de-g1.ctb.")));
    }

    // Practised mode chords change the program's engine; leaving the
    // trainer, for another window or by closing it, puts its modes back
    // as they were, and the status line says so.
    void leavingTheTrainerPutsTheModesBack() {
        enum class Leave { ForAnotherWindow, ByClosing };
        for (const Leave leave : {Leave::ForAnotherWindow, Leave::ByClosing}) {
            TestWorld world;
            world.Start();
            const auto chordOnWiring = [&](std::initializer_list<int> keys) {
                for (int key : keys) world.keyboard.SetSwitch(key, true);
                QTRY_VERIFY(world.engine.HeldChord != 0);
                world.keyboard.OpenAllSwitches();
                QTRY_VERIFY(world.engine.HeldChord == 0);
            };
            QVERIFY(QTest::qWaitForWindowActive(world.windows.Open(FormId::Form1)));
            chordOnWiring({1, 3, 4, 6});  // Symbols once: a mode from before the trainer
            const ChordEngine::Modes before = world.engine.SavedModes();
            const QString statusBefore = world.strips.ModeWords();
            QVERIFY(!statusBefore.isEmpty());

            LearnWindow* trainer = OpenLearnWindow(world.windows);
            QVERIFY(QTest::qWaitForWindowActive(trainer));
            chordOnWiring({2, 5});
            chordOnWiring({2, 5});              // caps lock
            chordOnWiring({1, 2, 3, 4, 6});     // Ctrl
            chordOnWiring({1, 2, 3, 4, 5, 6});  // then 123: Braille mode
            QCOMPARE(world.engine.BrailleMode, Int16{1});
            QVERIFY(!(world.engine.SavedModes() == before));

            if (leave == Leave::ForAnotherWindow) {
                QWidget* hub = world.windows.Open(FormId::Form2);
                QVERIFY(QTest::qWaitForWindowActive(hub));
            } else {
                trainer->close();
            }
            QVERIFY(world.engine.SavedModes() == before);
            QCOMPARE(world.strips.ModeWords(), statusBefore);
            // Chords outside the trainer change the modes for good.
            chordOnWiring({2, 5});
            QCOMPARE(world.engine.ShiftLatch, Int16{1});
            CloseAllWindows();
        }
    }

    void whatDoesThisChordDoExplainsWithoutJudging() {
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        Find<QCheckBox>(trainer, "Explain")->setChecked(true);
        trainer->TakeChord(1 | 8 | 16);
        QCOMPARE(Find<QLineEdit>(trainer, "Verdict")->text(), QStringLiteral("A+D+E: h"));
        QCOMPARE(Find<QLineEdit>(trainer, "Prompt")->text(), QStringLiteral("a: A; keys F"));
    }

    void progressIsKeptBetweenSessionsAndPlotted() {
        QFile::remove(dataHome.filePath(QStringLiteral("drev-keyboard/progress.tsv")));
        for (int session = 1; session <= 3; ++session) {
            TestWorld world;
            world.Start();
            LearnWindow* trainer = OpenLearnWindow(world.windows);
            for (int code : {1, 2, 4, 4, 8, 16, 32})  // one wrong chord of seven
                trainer->TakeChord(code);
            delete trainer;  // closing the window keeps the session
        }
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        const QString text = Find<QPlainTextEdit>(trainer, "ProgressText")->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Session 3, The six single keys: 86% right")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("d: 50% right of 6")), qPrintable(text));

        const QImage plot = trainer->PlotImage({640, 320});
        QVERIFY(plot.save(QStringLiteral("learn_progress_plot.png")));
        QSet<QRgb> colours;
        for (int y = 0; y < plot.height(); y += 4)
            for (int x = 0; x < plot.width(); x += 4) colours.insert(plot.pixel(x, y));
        QVERIFY2(colours.size() > 10, "the plot is blank");
    }
};

QTEST_MAIN(LearnWindowTest)
#include "learn_window_test.moc"
