/*
 * Runs the settings window as a program of its own, and ties the running program's windows to the
 * tray. DesktopUse hands the tray its commands, then has the strips' changed callback pass the
 * chord keys' state and the mode words on to it. That callback uses the tray through this object,
 * so it lives exactly as long as the object does.
 */
#include "desktop/desktop_use.h"

#include "options/settings_file.h"
#include "desktop/settings_window.h"

#include <QApplication>
#include <QIcon>
#include <QShortcut>

namespace drev {

namespace {

// Qt knows this path only once the application object exists, so call it after that.
std::string ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace

int RunSettingsWindow(int& argc, char** argv)
{
    // QApplication keeps the reference to argc, which is why it is passed on by reference and must
    // outlive app.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drev-keyboard"));
    // The task bar shows the desktop entry's icon where the entry is
    // installed, and the window's own elsewhere.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.drevkeyboard.DrevKeyboard"));
    QWidget* window = OpenSettingsWindow(nullptr, SettingsFilePath(), ProgramPath());
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    QObject::connect(quit, &QShortcut::activated, qApp, [] { QCoreApplication::quit(); });
    return app.exec();
}

void OpenProgramSettings(ProgramWindows& windows) { OpenSettingsWindow(&windows, SettingsFilePath(), ProgramPath()); }

DesktopUse::DesktopUse(ProgramWindows& windows, ChordKeySource* source) : windows_(windows)
{
    TrayControl::Commands commands{
        nullptr,
        [&windows] {
            for (FormId form : {FormId::Form1, FormId::Form5})
                if (QWidget* window = windows.Find(form))
                    BringToFront(window);
        },
        [&windows] { windows.OpenSettings(); },
        [] { QCoreApplication::quit(); },
    };
    // Setting the mode it is in tells whether the source can switch it.
    if (source != nullptr && source->SetChordModeOn(source->ChordModeOn()))
        commands.setChordKeys = [source](bool on) { source->SetChordModeOn(on); };
    // The commands are moved away here, so setChordKeys has to be filled in before. The tray must
    // also exist before the callback below is set, since that uses tray_ unchecked.
    tray_ = std::make_unique<TrayControl>(std::move(commands));
    windows.strips.changed = [this, &windows] {
        tray_->ShowState(!windows.strips.ChordKeysSuspended(), windows.strips.ModeWords());
    };
}

std::string DesktopUse::TrayNotice() const
{
    const QString missing = tray_->MissingTray();
    return missing.isEmpty() ? std::string() : "drev-keyboard: " + missing.toStdString();
}

// The body runs before tray_ is destroyed, so no change of the strips can reach a tray that is
// gone.
DesktopUse::~DesktopUse() { windows_.strips.changed = nullptr; }

}  // namespace drev
