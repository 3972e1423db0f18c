// The tray control: the program's icon in the desktop's tray (Qt's system
// tray icon, which is a StatusNotifierItem over D-Bus where the desktop has
// a StatusNotifierWatcher, and an XEmbed icon in an X11 tray otherwise).
// Its tooltip says whether the chord keys are on and the current mode; its
// menu switches the chord keys, shows the windows, opens the settings and
// quits, with the entries the program adds (AddEntry) above the settings. Without a tray the program works as before and says
// so once; the icon is made when a tray appears (tray_host_watch.h).
#pragma once

#include "desktop/tray_host_watch.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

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

    explicit TrayControl(Commands commands, QObject* parent = nullptr);

    // An entry of the program's ("Learn the chords"), shown above Settings
    // below the entries added before it.
    struct MenuEntry {
        QString text;
        std::function<void()> triggered;
    };
    void AddEntry(const MenuEntry& entry);

    // The tooltip and the toggle's check mark.
    void ShowState(bool chordKeysOn, const QString& modeWords);

    QString ToolTip() const { return toolTip_; }
    QMenu& Menu() { return menu_; }
    // Why the icon is not shown yet, when there is no tray; else empty.
    QString MissingTray() const { return hostWatch_ ? hostWatch_->Missing() : QString(); }

private:
    void ShowIcon();

    Commands commands_;
    QMenu menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;  // made once a tray is there
    QString toolTip_;
    std::unique_ptr<TrayHostWatch> hostWatch_;
    QAction* chordKeys_;
    QAction* settings_;
};

// The tooltip's text: "DREV Keyboard: chord keys on; Letters".
QString TrayToolTip(bool chordKeysOn, const QString& modeWords);

}  // namespace drev
