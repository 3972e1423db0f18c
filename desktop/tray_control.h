// The tray control: the program's icon in the desktop's tray (Qt's system
// tray icon, which is a StatusNotifierItem over D-Bus where the desktop has
// a StatusNotifierWatcher, and an XEmbed icon in an X11 tray otherwise).
// Its tooltip says whether the chord keys are on and the current mode; its
// menu switches the chord keys, shows the windows, opens the settings and
// quits, with the entries other windows add (ProgramWindows::AddMenuEntry)
// above the settings. Without a tray the icon stays unseen and the program
// works as before; a tray that appears later shows it.
#pragma once

#include "program_windows.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

namespace drev {

class TrayControl : public QObject {
public:
    struct Commands {
        // Null when the chord keys have no toggle (a real port, a chord pad).
        std::function<void(bool on)> setChordKeys;
        std::function<void()> showWindows;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    TrayControl(ProgramWindows& windows, Commands commands, QObject* parent = nullptr);

    // The tooltip and the toggle's check mark.
    void ShowState(bool chordKeysOn, const QString& modeWords);

    QString ToolTip() const { return icon_.toolTip(); }
    QMenu& Menu() { return menu_; }
    ~TrayControl() override;

private:
    void AddEntry(const ProgramWindows::MenuEntry& entry);

    ProgramWindows& windows_;
    Commands commands_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    QAction* chordKeys_;
    QAction* settings_;
};

// The tooltip's text: "DREV Keyboard: chord keys on; Letters".
QString TrayToolTip(bool chordKeysOn, const QString& modeWords);

}  // namespace drev
