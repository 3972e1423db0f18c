/*
 * Keeps the tray menu and the tooltip up to date whether or not there is a tray, and makes the
 * icon when the host watch reports one. Clicks in the menu go out through the functions in
 * Commands; the program's state comes back through ShowState, which does not set those functions
 * off.
 */
#include "desktop/tray_control.h"

#include <QApplication>

namespace drev {

QString TrayToolTip(bool chordKeysOn, const QString& modeWords)
{
    QString text = chordKeysOn ? QStringLiteral("DREV Keyboard: chord keys on")
                               : QStringLiteral("DREV Keyboard: chord keys off, the keys type their own letters");
    if (!modeWords.isEmpty())
        text += QStringLiteral("; ") + modeWords;
    return text;
}

TrayControl::TrayControl(Commands commands, QObject* parent) : QObject(parent), commands_(std::move(commands))
{
    chordKeys_ = menu_.addAction(QStringLiteral("Chord keys on"));
    chordKeys_->setCheckable(true);
    chordKeys_->setChecked(true);
    chordKeys_->setEnabled(static_cast<bool>(commands_.setChordKeys));
    // triggered comes from the user's click and not from setChecked, so ShowState can set the
    // check mark without sending a command. The value on is the state after the click.
    connect(chordKeys_, &QAction::triggered, this, [this](bool on) {
        if (commands_.setChordKeys)
            commands_.setChordKeys(on);
    });
    // Only setChordKeys is tested before use; showWindows, openSettings and quit have to be set.
    connect(menu_.addAction(QStringLiteral("Show the windows")), &QAction::triggered, this,
            [this] { commands_.showWindows(); });
    settings_ = menu_.addAction(QStringLiteral("Settings"));
    connect(settings_, &QAction::triggered, this, [this] { commands_.openSettings(); });
    menu_.addSeparator();
    connect(menu_.addAction(QStringLiteral("Quit")), &QAction::triggered, this, [this] { commands_.quit(); });

    // Has to come before the watch: when a tray is already there, the watch calls ShowIcon from
    // its constructor, and the icon needs toolTip_ by then.
    ShowState(true, {});
    hostWatch_ = std::make_unique<TrayHostWatch>([this] { ShowIcon(); });
}

void TrayControl::ShowIcon()
{
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setIcon(QApplication::windowIcon());
    // The icon does not take ownership of the menu. menu_ is declared before icon_ and so outlives
    // it.
    icon_->setContextMenu(&menu_);
    icon_->setToolTip(toolTip_);
    // A click on the icon itself shows the windows, as most trays expect.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            commands_.showWindows();
    });
    icon_->show();
}

void TrayControl::ShowState(bool chordKeysOn, const QString& modeWords)
{
    chordKeys_->setChecked(chordKeysOn);
    // The state in the words too: a screen reader may not say the check mark.
    chordKeys_->setText(chordKeysOn ? QStringLiteral("Chord keys on") : QStringLiteral("Chord keys off"));
    toolTip_ = TrayToolTip(chordKeysOn, modeWords);
    // Without an icon yet, the text waits in toolTip_ for ShowIcon.
    if (icon_)
        icon_->setToolTip(toolTip_);
}

void TrayControl::AddEntry(const MenuEntry& entry)
{
    auto* action = new QAction(entry.text, &menu_);
    connect(action, &QAction::triggered, this, [triggered = entry.triggered] { triggered(); });
    // Inserting before Settings keeps the order of the calls: adding A and then B gives A, B,
    // Settings.
    menu_.insertAction(settings_, action);
}

}  // namespace drev
