// The tray menu, offscreen: its entries in order, the entries other windows
// add (before and after the tray exists) above Settings, each calling what
// it was given, and the tooltip in words.
#include "tests/windows/test_world.h"

#include "desktop/tray_control.h"

#include <QtTest>

using namespace drev;
using namespace drev::test;

class TrayMenuTest : public QObject {
    Q_OBJECT

private slots:
    void entriesOfOtherWindowsGoAboveSettings()
    {
        TestWorld world;
        int learned = 0, quits = 0;
        std::vector<bool> switched;
        world.windows.AddMenuEntry({QStringLiteral("Learn the chords"), [&learned] { ++learned; }});
        TrayControl tray(world.windows, {[&switched](bool on) { switched.push_back(on); }, [] {}, [] {},
                                         [&quits] { ++quits; }});
        world.windows.AddMenuEntry({QStringLiteral("Later entry"), [] {}});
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
        TestWorld world;
        TrayControl tray(world.windows, {nullptr, [] {}, [] {}, [] {}});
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
