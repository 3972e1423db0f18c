// The settings window when the file cannot take a choice: the control goes
// back to what the file still says, and the window says why; a table that
// would stop liblouis is not offered.
#include "tests/windows/test_world.h"

#include "options/settings_file.h"
#include "platform/braille/louis_table.h"
#include "desktop/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>

using namespace drev;
using namespace drev::test;

class SettingsWindowSaveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
    }
    void cleanup() { CloseAllWindows(); }

    // The program's folder is a file: nothing can be saved, and each
    // control shows what the file still says.
    void aChoiceThatCannotBeSavedIsPutBackAndSaid()
    {
        std::ofstream(config_->path().toStdString() + "/drev-keyboard") << "in the way\n";
        QWidget* window = OpenSettingsWindow(nullptr, SettingsFilePath(), "/usr/bin/drev-keyboard");
        auto* outcome = Find<QLabel>(window, "Outcome");
        const QString why = config_->path() + QStringLiteral("/drev-keyboard is a file, not a folder");

        auto* learn = Find<QCheckBox>(window, "Learn");
        QVERIFY(!learn->isChecked());
        learn->click();
        QVERIFY(!learn->isChecked());
        QVERIFY2(outcome->text().contains(why) && outcome->text().contains("put back"), qPrintable(outcome->text()));

        auto* say = Find<QCheckBox>(window, "SayTyped");
        QVERIFY(say->isChecked());
        say->click();
        QVERIFY(say->isChecked());

        auto* typer = Find<QComboBox>(window, "Typer");
        const int shown = typer->currentIndex();
        outcome->clear();
        typer->setCurrentIndex(typer->findData(QStringLiteral("qt")));
        emit typer->activated(typer->currentIndex());
        QCOMPARE(typer->currentIndex(), shown);
        QVERIFY2(outcome->text().contains(why), qPrintable(outcome->text()));

        auto* settle = Find<QSpinBox>(window, "SettleTime");
        settle->setValue(50);
        emit settle->editingFinished();
        QCOMPARE(settle->value(), 3);
        QVERIFY(!QFileInfo(QString::fromStdString(SettingsFilePath())).exists());
    }

    // Tables that include themselves or each other, in liblouis's folders:
    // the window opens and goes on, offers no such table, and the full list
    // says why.
    void aTableThatLoopsIsNotOffered()
    {
        QTemporaryDir tables;
        const std::string meta = "#-index-name: Loop\n#-display-name: A table that loops\n#+language: xx\n"
                                 "#+type: literary\n#+contraction: no\n#+grade: 1\n";
        std::ofstream(tables.path().toStdString() + "/loop.ctb") << meta << "include other.cti\n";
        std::ofstream(tables.path().toStdString() + "/other.cti") << "include loop.ctb\n";
        qputenv("LOUIS_TABLEPATH", (tables.path() + ",/usr/share/liblouis/tables").toLocal8Bit());
        QWidget* window = OpenSettingsWindow(nullptr, SettingsFilePath(), "/usr/bin/drev-keyboard");
        const std::vector<BrailleTableInfo> all = BrailleTables(true);
        qunsetenv("LOUIS_TABLEPATH");
        auto* table = Find<QComboBox>(window, "BrailleTable");
        QVERIFY(table->count() > 1);
        QCOMPARE(table->findData(QStringLiteral("loop.ctb")), -1);
        const auto loop = std::find_if(all.begin(), all.end(),
                                       [](const BrailleTableInfo& info) { return info.name == "loop.ctb"; });
        QVERIFY(loop != all.end());
        QVERIFY2(loop->problem.find("a loop") != std::string::npos, loop->problem.c_str());
    }

private:
    std::unique_ptr<QTemporaryDir> config_;
};

QTEST_MAIN(SettingsWindowSaveTest)
#include "settings_window_save_test.moc"
