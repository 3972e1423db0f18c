// The settings window as a screen reader and a keyboard user meet it, on
// the offscreen platform: every control named and described, each reached
// with Tab, a choice made with the keys saved alone and said, nothing
// written by merely going through the window (an input device's keys
// too); and Ctrl+Comma opening it
// from the program's windows.
#include "tests/windows/test_world.h"

#include "desktop/autostart_entry.h"
#include "options/settings_file.h"
#include "desktop/settings_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <set>

using namespace drev;
using namespace drev::test;

namespace {

QString Spoken(QObject* object, QAccessible::Text text)
{
    return QAccessible::queryAccessibleInterface(object)->text(text);
}

std::vector<QWidget*> TabStops(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* control : window->findChildren<QWidget*>())
        // A spin box's own line edit is a part of it; a control that does
        // not apply to the choices made is left out of the chain.
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(window) && control->isEnabled() &&
            qobject_cast<QAbstractSpinBox*>(control->parentWidget()) == nullptr)
            stops.push_back(control);
    return stops;
}

const std::string PadPort = "evdev:/dev/input/by-id/usb-Pad-event-joystick";

// A running program's source that takes a new toggle key at once.
struct ToggleKeyTaker : ChordKeySource {
    void Start(SourceEvents&) override {}
    void Service(int) override {}
    void Stop() override {}
    std::string Where() const override { return "the PC keyboard"; }
    bool ChordModeOn() const override { return true; }
    bool SetToggleKey(const ToggleKey& key) override {
        taken.emplace_back(key.name);
        return true;
    }
    std::vector<std::string> taken;
};

}  // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
    }
    void cleanup() { CloseAllWindows(); }

    void everyControlIsNamedDescribedAndReachedWithTab()
    {
        QWidget* window = Open();
        const std::vector<QWidget*> stops = TabStops(window);
        // four lists, the settling time, saying what was typed, the trainer,
        // start at login, where, Close; the device's keys only for a device
        QVERIFY(stops.size() >= 10);
        std::set<QWidget*> reached;
        for (std::size_t i = 0; i < 2 * stops.size(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : stops) {
            const QByteArray what = control->objectName().toLatin1() + " (" + control->metaObject()->className() + ")";
            QVERIFY2(reached.count(control) == 1 || reached.count(control->focusProxy()) == 1, what.constData());
            QVERIFY2(!Spoken(control, QAccessible::Name).isEmpty(), what.constData());
            QVERIFY2(!Spoken(control, QAccessible::Description).isEmpty(), what.constData());
        }
        // Each Alt+letter leads to one control.
        std::set<QChar> letters;
        std::vector<QString> texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            texts.push_back(label->text());
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            texts.push_back(button->text());
        for (const QString& text : texts)
            if (const qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size())
                QVERIFY2(letters.insert(text.at(at + 1).toLower()).second, qPrintable(text));
        QVERIFY(letters.size() >= 9);
        // The choices say in words what the command line's values mean.
        auto* port = Find<QComboBox>(window, "Port");
        QVERIFY(port->findData(QStringLiteral("keyboard:x11")) >= 0);
        QVERIFY(port->itemText(port->findData(QStringLiteral("keyboard:x11"))).contains(QStringLiteral("X11 session")));
        QVERIFY(port->itemText(port->findData(QStringLiteral("keyboard:evdev"))).contains(QStringLiteral("group input")));
        // The Braille tables that serve for six keys, by language in words
        // with their grade, after the program's own; de-g1.ctb, made for
        // writing Braille only, is not among them.
        auto* table = Find<QComboBox>(window, "BrailleTable");
        QCOMPARE(table->itemData(0).toString(), QString());
        QVERIFY(table->itemText(0).contains(QStringLiteral("program's own English table")));
        const QString german = table->itemText(table->findData(QStringLiteral("de-g1-detailed.ctb")));
        QVERIFY2(german.startsWith(QStringLiteral("German, partially contracted: ")), qPrintable(german));
        QCOMPARE(table->findData(QStringLiteral("de-g1.ctb")), -1);
        QVERIFY(table->itemText(1).startsWith(QStringLiteral("Afrikaans")));
        QVERIFY(!Find<QLineEdit>(window, "ChordKeys")->isEnabled());  // the port is no input device
    }

    // An input device's keys: open with such a port, checked as the command
    // line checks them, saved alone, closed again for another port.
    void theChordKeysOfAnInputDeviceAreCheckedAndSavedAlone()
    {
        std::string error;
        QVERIFY(WriteSetting(SettingsFilePath(), "port", PadPort, error));
        QWidget* window = Open();
        auto* keys = Find<QLineEdit>(window, "ChordKeys");
        QVERIFY(keys->isEnabled());
        bool reached = false;
        for (std::size_t i = 0; i < 2 * TabStops(window).size() && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == keys;
        }
        QVERIFY(reached);
        QVERIFY(!Spoken(keys, QAccessible::Name).isEmpty());
        QVERIFY(!Spoken(keys, QAccessible::Description).isEmpty());

        struct Case {
            const char* typed;
            const char* saved;  // nullptr: refused, the file as it was
            const char* said;
        };
        const Case cases[] = {
            {"KEY_F13,KEY_F14", nullptr, "Not saved: bad key list"},
            {"KEY_F13,KEY_F14,KEY_F15,KEY_F16,KEY_F17,KEY_NOSUCH", nullptr, "Not saved"},
            {"BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5", "BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5",
             "Chord keys of the input device: BTN_0,BTN_1"},
            {"", "", "Chord keys of the input device: its first six"},  // the device's first six keys again
        };
        const char* before = "";
        for (const Case& c : cases) {
            keys->setFocus();
            keys->selectAll();
            QTest::keyClick(keys, Qt::Key_Backspace);
            QTest::keyClicks(keys, QString::fromLatin1(c.typed));
            QTest::keyClick(keys, Qt::Key_Tab);
            const char* expected = c.saved != nullptr ? c.saved : before;
            QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "keys")), QString::fromLatin1(expected));
            QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "port")), QString::fromStdString(PadPort));
            QVERIFY2(Find<QLabel>(window, "Outcome")->text().contains(QString::fromLatin1(c.said)),
                     qPrintable(Find<QLabel>(window, "Outcome")->text()));
            before = expected;
        }
        auto* port = Find<QComboBox>(window, "Port");
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Home);
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "port")), QStringLiteral("auto"));
        QVERIFY(!keys->isEnabled());
    }

    void aBrailleTableIsSavedAloneAndTheProgramsOwnRemovesIt()
    {
        auto* table = Find<QComboBox>(Open(), "BrailleTable");
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Down);
        const QString chosen = table->currentData().toString();
        QVERIFY(chosen.endsWith(QStringLiteral("tb")));
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "braille-table")), chosen);
        std::vector<std::string> warnings;
        QCOMPARE(ReadSettingsFile(SettingsFilePath(), warnings).values.size(), std::size_t{1});
        QTest::keyClick(table, Qt::Key_Up);  // the program's own table: no value
        QVERIFY(ReadSettingsFile(SettingsFilePath(), warnings).values.empty());
        QVERIFY(warnings.empty());
    }

    // In the running program a table is taken at once; one that cannot be
    // opened is not saved, and the list shows the choice before it again.
    void aBrailleTableIsTakenAtOnceAndOneThatCannotBeOpenedIsNotSaved()
    {
        std::string error;
        QVERIFY(WriteSetting(SettingsFilePath(), "braille-table", "no-such-table.ctb", error));
        TestWorld world;
        std::vector<std::string> taken;
        world.choices.useBrailleTable = [&taken](const std::string& table) {
            taken.push_back(table);
            return true;
        };
        QWidget* window = OpenSettingsWindow(&world.windows, SettingsFilePath(), "/usr/bin/drev-keyboard");
        auto* table = Find<QComboBox>(window, "BrailleTable");
        QVERIFY(table->currentText().contains(QStringLiteral("as the settings file says")));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home);  // the program's own table
        QCOMPARE(taken, std::vector<std::string>{""});
        QVERIFY(Find<QLabel>(window, "Outcome")->text().contains(QStringLiteral("in effect now")));
        std::vector<std::string> warnings;
        QVERIFY(ReadSettingsFile(SettingsFilePath(), warnings).values.empty());

        QTest::keyClick(table, Qt::Key_End);  // the file's table, which liblouis cannot open
        QVERIFY2(Find<QLabel>(window, "Outcome")->text().startsWith(QStringLiteral("Not saved: Braille table 'no-such-table.ctb'")),
                 qPrintable(Find<QLabel>(window, "Outcome")->text()));
        QCOMPARE(table->currentIndex(), 0);
        QCOMPARE(taken.size(), std::size_t{1});
        QVERIFY(ReadSettingsFile(SettingsFilePath(), warnings).values.empty());

        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(taken.back(), table->currentData().toString().toStdString());
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "braille-table")),
                 table->currentData().toString());
        CloseAllWindows();
    }

    // A table taken at once gives the main window's poll a tick at once,
    // also while it sleeps at rest: the source hears in it that space,
    // Backspace and Enter are the engine's now or no longer.
    void aBrailleTableTakenAtOnceGivesTheSourceATick()
    {
        struct TickCounter : ToggleKeyTaker {
            void AfterTick() override { ++ticks; }
            int ticks = 0;
        } source;
        TestWorld world(nullptr, nullptr, &source);
        world.choices.useBrailleTable = [](const std::string& table) { return table != "refused.ctb"; };
        QWidget* main = world.Start();
        QTRY_VERIFY(!Find<QTimer>(main, "Timer1")->isActive());  // at rest, asleep
        const int before = source.ticks;
        QVERIFY(!world.windows.UseBrailleTable("refused.ctb"));
        QCOMPARE(source.ticks, before);
        QVERIFY(world.windows.UseBrailleTable("de-g1.ctb"));
        QCOMPARE(source.ticks, before + 1);
        CloseAllWindows();
    }

    // Each on/off setting switched with Space is saved alone; saying what
    // was typed changes at once in the running program.
    void aSwitchIsSavedAloneAndSayingWhatWasTypedChangesAtOnce()
    {
        struct Case {
            const char* name;
            const char* key;
            const char* first;  // after the first Space, from the default
            bool running;       // opened from the running program
            const char* outcome;
        };
        const Case cases[] = {
            {"SayTyped", "say-typed", "off", false, "next time DREV Keyboard starts"},
            {"SayTyped", "say-typed", "off", true, "in effect now"},
            {"Learn", "learn", "true", false, "next time DREV Keyboard starts"},
            {"Learn", "learn", "true", true, "next time DREV Keyboard starts"},
        };
        for (const Case& c : cases) {
            QFile::remove(QString::fromStdString(SettingsFilePath()));
            TestWorld world;
            std::vector<bool> said;
            world.choices.sayTyped = [&said](bool on) { said.push_back(on); };
            QWidget* window = OpenSettingsWindow(c.running ? &world.windows : nullptr, SettingsFilePath(),
                                                 "/usr/bin/drev-keyboard");
            auto* box = Find<QCheckBox>(window, c.name);
            QVERIFY(!Spoken(box, QAccessible::Name).isEmpty());
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            std::vector<std::string> warnings;
            const SettingsValues values = ReadSettingsFile(SettingsFilePath(), warnings);
            QCOMPARE(values.values.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), c.key)), QString::fromLatin1(c.first));
            QVERIFY2(Find<QLabel>(window, "Outcome")->text().contains(QString::fromLatin1(c.outcome)),
                     qPrintable(Find<QLabel>(window, "Outcome")->text()));
            const bool speechSwitched = c.running && std::string(c.key) == "say-typed";
            QCOMPARE(said, speechSwitched ? std::vector<bool>{false} : std::vector<bool>{});
            CloseAllWindows();
            // Opened again, it shows what the file says.
            QCOMPARE(Find<QCheckBox>(Open(), c.name)->isChecked(), std::string(c.first) == "on" ||
                                                                      std::string(c.first) == "true");
            CloseAllWindows();
        }
    }

    void aChoiceMadeWithTheKeysIsSavedAloneAndSaid()
    {
        QWidget* window = Open();
        auto* typer = Find<QComboBox>(window, "Typer");
        typer->setFocus();
        QTest::keyClick(typer, Qt::Key_Down);
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "typer")), QStringLiteral("xtest"));
        std::vector<std::string> warnings;
        QCOMPARE(ReadSettingsFile(SettingsFilePath(), warnings).values.size(), std::size_t{1});
        QVERIFY(Find<QLabel>(window, "Outcome")->text().contains(QStringLiteral("next time DREV Keyboard starts")));
        // Said in the window's words, not the file's: "Typing into: ..., saved".
        QVERIFY2(Find<QLabel>(window, "Outcome")->text().startsWith(QStringLiteral("Typing into: ") + typer->currentText()),
                 qPrintable(Find<QLabel>(window, "Outcome")->text()));
        CloseAllWindows();
        // Opened again, it shows what the file says.
        QCOMPARE(Find<QComboBox>(Open(), "Typer")->currentData().toString(), QStringLiteral("xtest"));
    }

    void aNewToggleKeyTakesEffectAtOnceInTheRunningProgram()
    {
        ToggleKeyTaker source;
        TestWorld world(nullptr, nullptr, &source);
        QWidget* window = OpenSettingsWindow(&world.windows, SettingsFilePath(), "/usr/bin/drev-keyboard");
        auto* toggle = Find<QComboBox>(window, "ToggleKey");
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Down);  // from Scroll Lock to Pause
        QCOMPARE(source.taken, std::vector<std::string>{"pause"});
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "toggle-key")), QStringLiteral("pause"));
        QVERIFY(Find<QLabel>(window, "Outcome")->text().contains(QStringLiteral("in effect now")));
    }

    void goingThroughTheWindowWritesNothing()
    {
        QWidget* window = Open();
        for (std::size_t i = 0; i < 2 * TabStops(window).size(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        window->close();
        QVERIFY(!QFile::exists(QString::fromStdString(SettingsFilePath())));
        QVERIFY(!StartsAtLogin());
    }

    void goingThroughTheWindowOfAnInputDeviceWritesNothing()
    {
        std::string error;
        QVERIFY(WriteSetting(SettingsFilePath(), "port", PadPort, error));
        QVERIFY(WriteSetting(SettingsFilePath(), "keys", "BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5", error));
        QFile file(QString::fromStdString(SettingsFilePath()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QWidget* window = Open();
        QVERIFY(Find<QLineEdit>(window, "ChordKeys")->isEnabled());
        for (std::size_t i = 0; i < 2 * TabStops(window).size(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        window->close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void startAtLoginIsSwitchedWithSpace()
    {
        auto* atLogin = Find<QCheckBox>(Open(), "StartAtLogin");
        atLogin->setFocus();
        QTest::keyClick(atLogin, Qt::Key_Space);
        QVERIFY(StartsAtLogin());
        QTest::keyClick(atLogin, Qt::Key_Space);
        QVERIFY(!StartsAtLogin());
    }

    // The layouts: the built-in one, the shipped ones and the user's own by
    // their names; a choice saved alone, one that cannot be read not saved.
    void aLayoutIsSavedByItsNameAndOneThatCannotBeReadIsNotSaved()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("DREV_SHIPPED_LAYOUTS", DREV_SOURCE_DIR "/layouts");
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("drev-keyboard/layouts")));
        QFile own(data.path() + QStringLiteral("/drev-keyboard/layouts/mine.layout"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("name My own\nBE letters x\n");  // the Shift chord: refused
        own.close();

        auto* layout = Find<QComboBox>(Open(), "Layout");
        QCOMPARE(layout->itemData(0).toString(), QString());
        const int german = layout->findData(QStringLiteral("german"));
        QVERIFY(german > 0);
        QVERIFY2(layout->itemText(german).startsWith(QStringLiteral("German, shipped")), qPrintable(layout->itemText(german)));
        QVERIFY(layout->itemText(layout->findData(QStringLiteral("mine"))).contains(QStringLiteral("My own, your own")));
        layout->setFocus();
        layout->setCurrentIndex(german - 1);
        QTest::keyClick(layout, Qt::Key_Down);
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "layout")), QStringLiteral("german"));
        layout->setCurrentIndex(layout->findData(QStringLiteral("mine")) - 1);
        QTest::keyClick(layout, Qt::Key_Down);
        QVERIFY2(Find<QLabel>(layout->window(), "Outcome")->text().contains(QStringLiteral("mine.layout:2: BE is the Shift chord")),
                 qPrintable(Find<QLabel>(layout->window(), "Outcome")->text()));
        QCOMPARE(QString::fromStdString(SettingValue(SettingsFilePath(), "layout")), QStringLiteral("german"));
        layout->setCurrentIndex(1);
        QTest::keyClick(layout, Qt::Key_Up);  // the built-in layout: no value
        std::vector<std::string> warnings;
        QVERIFY(ReadSettingsFile(SettingsFilePath(), warnings).values.empty());
        CloseAllWindows();

        // In the running program a layout is taken at once where it can be.
        TestWorld world;
        std::vector<std::string> taken;
        world.choices.useLayout = [&taken](const std::string& chosen) {
            taken.push_back(chosen);
            return chosen != "polish";  // as while the trainer is open
        };
        QWidget* window = OpenSettingsWindow(&world.windows, SettingsFilePath(), "/usr/bin/drev-keyboard");
        layout = Find<QComboBox>(window, "Layout");
        layout->setFocus();
        layout->setCurrentIndex(layout->findData(QStringLiteral("german")) - 1);
        QTest::keyClick(layout, Qt::Key_Down);
        QVERIFY(Find<QLabel>(window, "Outcome")->text().contains(QStringLiteral("in effect now")));
        layout->setCurrentIndex(layout->findData(QStringLiteral("polish")) - 1);
        QTest::keyClick(layout, Qt::Key_Down);
        QVERIFY(Find<QLabel>(window, "Outcome")->text().contains(QStringLiteral("the next time")));
        QCOMPARE(taken, (std::vector<std::string>{"german", "polish"}));
        CloseAllWindows();
        qunsetenv("DREV_SHIPPED_LAYOUTS");
        qunsetenv("XDG_DATA_HOME");
    }

    void ctrlCommaOpensTheSettingsFromEveryWindow()
    {
        TestWorld world;
        int opened = 0;
        world.choices.openSettings = [&opened] { ++opened; };
        world.Start();
        for (FormId form : {FormId::Form1, FormId::Form2, FormId::Form10}) {
            QWidget* window = world.windows.Open(form);
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Comma,
                            Qt::ControlModifier);
        }
        QCOMPARE(opened, 3);
    }

private:
    QWidget* Open()
    {
        QWidget* window = OpenSettingsWindow(nullptr, SettingsFilePath(), "/usr/bin/drev-keyboard");
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the settings window did not become active");
        if (QApplication::focusWidget() == nullptr)
            Find(window, "Port")->setFocus();
        return window;
    }

    std::unique_ptr<QTemporaryDir> config_;
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
