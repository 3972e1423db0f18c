// The chord trainer's window, offscreen: opened by the help window's Ctrl+L,
// chords from the wiring judged by what the engine did with them and typed
// nowhere, the "what does this chord do" switch, the reference naming the
// Braille table in use, the progress kept between sessions, and the plot.
#include "windows/learn_window.h"
#include "tests/windows/test_world.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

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

    // A chord on the wiring, through the main window's poll timer.
    static void ChordOnWiring(TestWorld& world, std::initializer_list<int> keys) {
        for (int key : keys) world.keyboard.SetSwitch(key, true);
        QTRY_VERIFY(world.engine.HeldChord != 0);
        world.keyboard.OpenAllSwitches();
        QTRY_VERIFY(world.engine.HeldChord == 0);
    }

    void ctrlLOpensTheTrainerFromTheHelpWindowOnce() {
        TestWorld world;
        world.Start();
        QWidget* hub = world.windows.Open(FormId::Form2);
        QVERIFY(QTest::qWaitForWindowActive(hub));
        QVERIFY(hub->accessibleDescription().contains(QStringLiteral("Ctrl+L opens the chord trainer")));
        QTest::keyClick(hub, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(world.windows.FindLearnWindow() != nullptr);
        QWidget* trainer = world.windows.FindLearnWindow();
        QCOMPARE(OpenLearnWindow(world.windows), trainer);
        QCOMPARE(trainer->windowTitle(), QStringLiteral("DREV Learn the chords"));
    }

    // The lessons were made for the layout the trainer started with: a
    // layout chosen in the settings window is not taken while it is open.
    void aLayoutIsNotTakenWhileTheTrainerIsOpen() {
        TestWorld world;
        std::vector<std::string> taken;
        world.choices.useLayout = [&taken](const std::string& layout) {
            taken.push_back(layout);
            return true;
        };
        QVERIFY(world.windows.UseLayout("german"));
        QPointer<LearnWindow> trainer = OpenLearnWindow(world.windows);
        QVERIFY(!world.windows.UseLayout("polish"));
        QCOMPARE(taken, std::vector<std::string>{"german"});
        trainer->close();
        QTRY_VERIFY(trainer.isNull());
        QVERIFY(world.windows.UseLayout("polish"));
        QCOMPARE(taken, (std::vector<std::string>{"german", "polish"}));
    }

    // Chords from the wiring are judged as the engine acts on them, by what
    // they really typed in the mode the program is in; the lesson's mode
    // chords are named first. What they type reaches no window.
    void chordsOnTheWiringAreJudgedByWhatTheyDidAndTypeNothing() {
        TestWorld world;
        QWidget* main = world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        auto* prompt = Find<QLineEdit>(trainer, "Prompt");
        auto* verdict = Find<QLineEdit>(trainer, "Verdict");
        QCOMPARE(prompt->text(), QStringLiteral("a, key A, PC key F"));
        QCOMPARE(QApplication::focusWidget(), Find(trainer, "ChordArea"));

        ChordOnWiring(world, {2});  // B: b, not a
        QTRY_COMPARE(verdict->text(), QStringLiteral("Wrong: key B gave b. a, key A, PC key F"));
        ChordOnWiring(world, {1});
        QTRY_COMPARE(verdict->text(), QStringLiteral("Right: a. Next: b, key B, PC key D"));
        QCOMPARE(prompt->text(), QStringLiteral("b, key B, PC key D"));

        // The digits lesson, in abc mode: key A types a, not 1; the 123
        // chord first, as the prompt says, and then it types 1.
        Find<QComboBox>(trainer, "Lessons")->setCurrentIndex(4);
        QCOMPARE(prompt->text(), QStringLiteral("1, first to 123 mode, keys A B C D E F, PC keys F D S J K L, "
                                                "then key A, PC key F"));
        ChordOnWiring(world, {1});
        QTRY_VERIFY2(verdict->text().startsWith(QStringLiteral("Wrong: key A gave a. 1, first to 123 mode")),
                     qPrintable(verdict->text()));
        ChordOnWiring(world, {1, 2, 3, 4, 5, 6});
        QTRY_COMPARE(verdict->text(), QStringLiteral("Then key A, PC key F"));
        ChordOnWiring(world, {1});
        QTRY_VERIFY2(verdict->text().startsWith(QStringLiteral("Right: 1. Next: 2, key B, PC key D")),
                     qPrintable(verdict->text()));
        // Backspace and Tab too: typed nowhere.
        Find<QComboBox>(trainer, "Lessons")->setCurrentIndex(6);
        ChordOnWiring(world, {1, 2, 3, 4, 5, 6});  // back to abc mode
        ChordOnWiring(world, {1, 2, 3});           // Backspace
        ChordOnWiring(world, {1, 3, 4, 5, 6});     // Tab
        QTest::qWait(100);  // any queued key events delivered
        QCOMPARE(world.typer.typed, std::vector<Cp1252String>{});
        QCOMPARE(Find<QPlainTextEdit>(main, "Text1")->toPlainText(), QString());
        QCOMPARE(QApplication::focusWidget(), Find(trainer, "ChordArea"));

        // Outside the trainer the chords type again.
        QVERIFY(QTest::qWaitForWindowActive(world.windows.Open(FormId::Form2)));
        ChordOnWiring(world, {1});
        QCOMPARE(world.typer.typed, (std::vector<Cp1252String>{"a"}));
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

        // In Braille mode that table reads the cells: nothing is judged there.
        Find<QComboBox>(trainer, "Lessons")->setCurrentIndex(7);
        ChordOnWiring(world, {1, 2, 3, 4, 6});
        ChordOnWiring(world, {1, 2, 3, 4, 5, 6});
        ChordOnWiring(world, {1});
        QTRY_VERIFY2(Find<QLineEdit>(trainer, "Verdict")->text().startsWith(
                         QStringLiteral("In Braille mode the table de-g1.ctb reads the cells, and the trainer judges none")),
                     qPrintable(Find<QLineEdit>(trainer, "Verdict")->text()));
        QCOMPARE(trainer->findChild<QComboBox*>()->currentIndex(), 7);
    }

    // Practised mode chords change the program's engine; leaving the
    // trainer, for another window or by closing it, puts its modes back
    // as they were, and the status line says so.
    void leavingTheTrainerPutsTheModesBack() {
        enum class Leave { ForAnotherWindow, ByClosing };
        for (const Leave leave : {Leave::ForAnotherWindow, Leave::ByClosing}) {
            TestWorld world;
            world.Start();
            const auto chordOnWiring = [&](std::initializer_list<int> keys) { ChordOnWiring(world, keys); };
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

    // Explained in the mode the program is really in: after Ctrl, the 123
    // chord leads to Braille mode.
    void whatDoesThisChordDoExplainsWithoutJudging() {
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        QVERIFY(QTest::qWaitForWindowActive(trainer));
        Find<QCheckBox>(trainer, "Explain")->setChecked(true);
        auto* verdict = Find<QLineEdit>(trainer, "Verdict");
        ChordOnWiring(world, {1, 4, 5});
        QTRY_COMPARE(verdict->text(), QStringLiteral("keys A D E: h"));
        ChordOnWiring(world, {1, 2, 3, 4, 6});
        ChordOnWiring(world, {1, 2, 3, 4, 5, 6});
        QTRY_COMPARE(verdict->text(), QStringLiteral("keys A B C D E F: 123 chord: to Braille mode"));
        QCOMPARE(world.engine.BrailleMode, Int16{1});
        QVERIFY(Find<QLineEdit>(trainer, "Prompt")->text().startsWith(QStringLiteral("a, first to abc mode, ")));
        QCOMPARE(trainer->findChild<QComboBox*>()->currentIndex(), 0);
        QVERIFY(world.typer.typed.empty());
    }

    void progressIsKeptBetweenSessionsAndPlotted() {
        QFile::remove(dataHome.filePath(QStringLiteral("drev-keyboard/progress.tsv")));
        for (int session = 1; session <= 3; ++session) {
            TestWorld world;
            world.Start();
            LearnWindow* trainer = OpenLearnWindow(world.windows);
            QVERIFY(QTest::qWaitForWindowActive(trainer));
            for (int key : {1, 2, 3, 3, 4, 5, 6})  // one wrong chord of seven
                ChordOnWiring(world, {key});
            QTRY_VERIFY2(Find<QLineEdit>(trainer, "Verdict")->text().startsWith(QStringLiteral("Right: f.")),
                         qPrintable(Find<QLineEdit>(trainer, "Verdict")->text()));
            delete trainer;  // closing the window keeps the session
            CloseAllWindows();  // no main window of this world polls the next one's engine
        }
        TestWorld world;
        world.Start();
        LearnWindow* trainer = OpenLearnWindow(world.windows);
        const QString text = Find<QPlainTextEdit>(trainer, "ProgressText")->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Session 3, The six single keys: 86% right")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("d: 50% right of 6, speed after 10 chords")), qPrintable(text));

        // Per cent and chords per minute each on an axis of its own.
        const QList<QAbstractAxis*> vertical = Find<QChartView>(trainer, "ProgressPlot")->chart()->axes(Qt::Vertical);
        QCOMPARE(vertical.size(), 2);
        QCOMPARE(static_cast<QValueAxis*>(vertical[0])->titleText(), QStringLiteral("Right, per cent"));
        QCOMPARE(static_cast<QValueAxis*>(vertical[0])->max(), 100.0);
        QCOMPARE(static_cast<QValueAxis*>(vertical[1])->titleText(), QStringLiteral("Chords per minute"));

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
