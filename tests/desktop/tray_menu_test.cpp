// The tray menu, offscreen: its entries in order, the entries the program
// adds above Settings in the order added, each calling what it was given,
// and the tooltip in words.
#include "desktop/tray_control.h"

#include <QtTest>

using namespace drev;

class TrayMenuTest : public QObject {
    Q_OBJECT

private slots:
    void entriesOfTheProgramGoAboveSettings()
    {
        int learned = 0, quits = 0;
        std::vector<bool> switched;
        TrayControl tray({[&switched](bool on) { switched.push_back(on); }, [] {}, [] {}, [&quits] { ++quits; }});
        tray.AddEntry({QStringLiteral("Learn the chords"), [&learned] { ++learned; }});
        tray.AddEntry({QStringLiteral("Later entry"), [] {}});
        QStringList texts;
        for (QAction* action : tray.Menu().actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, QStringList({"Chord keys on", "Show the windows", "Learn the chords", "Later entry", "Settings",
                                     "-", "Quit"}));
        tray.Menu().actions()[2]->trigger();
        QCOMPARE(learned, 1);
        tray.Menu().actions()[0]->trigger();  // ticked at first: the click switches the chord keys off
        QCOMPARE(switched, std::vector<bool>{false});
        tray.Menu().actions().last()->trigger();
        QCOMPARE(quits, 1);
    }

    void theToggleIsOffWithoutAToggleKeyAndTheTooltipSaysTheState()
    {
        TrayControl tray({nullptr, [] {}, [] {}, [] {}});
        QVERIFY(!tray.Menu().actions()[0]->isEnabled());
        tray.ShowState(false, QStringLiteral("Letters, Shift"));
        QCOMPARE(tray.ToolTip(),
                 QStringLiteral("DREV Keyboard: chord keys off, the keys type their own letters; Letters, Shift"));
        QVERIFY(!tray.Menu().actions()[0]->isChecked());
        QCOMPARE(tray.Menu().actions()[0]->text(), QStringLiteral("Chord keys off"));
        tray.ShowState(true, {});
        QCOMPARE(tray.Menu().actions()[0]->text(), QStringLiteral("Chord keys on"));
    }
};

QTEST_MAIN(TrayMenuTest)
#include "tray_menu_test.moc"
