// Whether a tray is there to show the program's icon, and the moment one
// comes. Qt decides once, when the first tray icon is made, whether it
// speaks to a StatusNotifierWatcher over D-Bus or to an X11 (XEmbed) tray,
// and never looks again: an icon made before the tray starts (the usual
// order at login) would never be registered. So the icon waits for a tray,
// and this follows the watcher's name on the session bus, its host's
// registration, and on X11 the tray's selection.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace drev {

class XEmbedTrayWatch;

class TrayHostWatch : public QObject {
    Q_OBJECT

public:
    // appeared: called once, when a tray is there (at once if it is now).
    explicit TrayHostWatch(std::function<void()> appeared, QObject* parent = nullptr);
    ~TrayHostWatch() override;

    bool Appeared() const { return appeared_ == nullptr; }
    // Why there is no tray yet, in the program's words; empty once there is.
    QString Missing() const;

private Q_SLOTS:
    void Check();

private:
    std::function<void()> appeared_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::unique_ptr<XEmbedTrayWatch> xembed_;
};

}  // namespace drev
