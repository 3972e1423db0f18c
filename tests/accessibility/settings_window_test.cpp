// The settings window as a screen reader and a keyboard user meet it, on
// the offscreen platform: every control named and described, each reached
// with Tab, a choice made with the keys saved alone and said, nothing
// written by merely going through the window; and Ctrl+Comma opening it
// from the program's windows.
#include "test_world.h"

#include "autostart_entry.h"
#include "settings_file.h"
#include "settings_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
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
        // A spin box's own line edit is a part of it.
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(window) &&
            qobject_cast<QAbstractSpinBox*>(control->parentWidget()) == nullptr)
            stops.push_back(control);
    return stops;
}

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
        QVERIFY(stops.size() >= 7);  // three lists, the settling time, start at login, where, Close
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
        // The choices say in words what the command line's values mean.
        auto* port = Find<QComboBox>(window, "Port");
        QVERIFY(port->findData(QStringLiteral("keyboard:x11")) >= 0);
        QVERIFY(port->itemText(port->findData(QStringLiteral("keyboard:x11"))).contains(QStringLiteral("X11 session")));
        QVERIFY(port->itemText(port->findData(QStringLiteral("keyboard:evdev"))).contains(QStringLiteral("group input")));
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
        CloseAllWindows();
        // Opened again, it shows what the file says.
        QCOMPARE(Find<QComboBox>(Open(), "Typer")->currentData().toString(), QStringLiteral("xtest"));
    }

    void aNewToggleKeyTakesEffectAtOnceInTheRunningProgram()
    {
        TestWorld world;
        ToggleKeyTaker source;
        world.windows.source = &source;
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

    void startAtLoginIsSwitchedWithSpace()
    {
        auto* atLogin = Find<QCheckBox>(Open(), "StartAtLogin");
        atLogin->setFocus();
        QTest::keyClick(atLogin, Qt::Key_Space);
        QVERIFY(StartsAtLogin());
        QTest::keyClick(atLogin, Qt::Key_Space);
        QVERIFY(!StartsAtLogin());
    }

    void ctrlCommaOpensTheSettingsFromEveryWindow()
    {
        TestWorld world;
        int opened = 0;
        world.windows.openSettings = [&opened] { ++opened; };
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
