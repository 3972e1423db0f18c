// The settings window when the file cannot take a choice: the control goes
// back to what the file still says, and the window says why; a table that
// would stop liblouis, picked from the list, is refused and not saved.
#include "test_world.h"

#include "settings_file.h"
#include "settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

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

    // Tables that include themselves or each other, listed by liblouis:
    // picking one says why it is not saved, and the window goes on.
    void aTableThatLoopsIsRefusedWhenPicked()
    {
        QTemporaryDir tables;
        const std::string meta = "#-index-name: Loop\n#-display-name: A table that loops\n#+language: xx\n"
                                 "#+type: literary\n#+contraction: no\n#+grade: 1\n";
        std::ofstream(tables.path().toStdString() + "/loop.ctb") << meta << "include other.cti\n";
        std::ofstream(tables.path().toStdString() + "/other.cti") << "include loop.ctb\n";
        qputenv("LOUIS_TABLEPATH", (tables.path() + ",/usr/share/liblouis/tables").toLocal8Bit());
        QWidget* window = OpenSettingsWindow(nullptr, SettingsFilePath(), "/usr/bin/drev-keyboard");
        qunsetenv("LOUIS_TABLEPATH");
        auto* table = Find<QComboBox>(window, "BrailleTable");
        const int loop = table->findData(QStringLiteral("loop.ctb"));
        QVERIFY(loop > 0);
        qputenv("LOUIS_TABLEPATH", (tables.path() + ",/usr/share/liblouis/tables").toLocal8Bit());
        table->setCurrentIndex(loop);
        emit table->activated(loop);
        qunsetenv("LOUIS_TABLEPATH");
        QCOMPARE(table->currentIndex(), 0);
        const QString said = Find<QLabel>(window, "Outcome")->text();
        QVERIFY2(said.startsWith("Not saved: ") && said.contains("a loop"), qPrintable(said));
        QVERIFY(!QFileInfo(QString::fromStdString(SettingsFilePath())).exists());
    }

private:
    std::unique_ptr<QTemporaryDir> config_;
};

QTEST_MAIN(SettingsWindowSaveTest)
#include "settings_window_save_test.moc"
