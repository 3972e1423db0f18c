/*
 * Waits for a tray to appear and calls the given function once. Two sources are watched: the
 * session bus for a StatusNotifierWatcher with a host and, on the xcb platform, the X server for
 * the owner of the tray selection. Both watches are set up before the constructor asks whether a
 * tray is already there, so one that starts in between is still noticed. Whichever source comes
 * first takes appeared_ and leaves it empty, which makes later reports do nothing.
 */
#include "desktop/tray_host_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace drev {

namespace {

// Used both as the name of the service on the bus and as the name of its interface.
const QString Watcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// As Qt asks before it takes the D-Bus tray: the watcher is on the bus and
// a host (the panel that shows the items) has registered with it. A
// watcher that does not answer within a second counts as none.
bool StatusNotifierHostThere() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking first whether the service is registered avoids a blocking call to a watcher that is
    // not there.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(Watcher)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(Watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << Watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

}  // namespace

// An X11 tray owns the selection _NET_SYSTEM_TRAY_S<screen>, and says so to
// the root window in a MANAGER message when it starts: on a connection of
// its own, so that nothing of Qt's is changed.
class XEmbedTrayWatch {
public:
    explicit XEmbedTrayWatch(std::function<void()> appeared) {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        // After a failed connection selection_ stays XCB_NONE, which makes There answer false
        // without a request.
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // xcb_connect gives the number of the display's default screen. For :0.1 that is 1, so the
        // loop takes one step and the selection is _NET_SYSTEM_TRAY_S1.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) return;
        const xcb_window_t root = screens.data->root;
        selection_ = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        manager_ = Atom("MANAGER");
        // Listening first: a tray that starts meanwhile is not missed.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, appeared] {
            bool came = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                // An event sent by another client has the top bit of its type set. A client
                // message, type 33, then arrives as 161, and the mask brings it back to 33.
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    // The loop goes on after a match, so that the events already queued are all
                    // read and freed.
                    came = came || (message->type == manager_ && message->data.data32[1] == selection_);
                }
                std::free(event);
            }
            // One tray is enough. A broken connection would keep its descriptor ready and wake the
            // notifier again and again, so it is switched off then too.
            if (came || xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
            if (came) appeared();
        });
    }
    ~XEmbedTrayWatch() { xcb_disconnect(connection_); }

    bool There() const {
        if (selection_ == XCB_NONE) return false;
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        const bool owned = reply != nullptr && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

private:
    xcb_atom_t Atom(const std::string& name) {
        // The 0 has the server create the name if it does not exist yet, so there is an atom to
        // compare with even before a tray has ever started.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t manager_ = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
};

TrayHostWatch::TrayHostWatch(std::function<void()> appeared, QObject* parent)
    : QObject(parent), appeared_(std::move(appeared)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        watcher_ = new QDBusServiceWatcher(Watcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::Check);
        // The watcher can be on the bus before a panel registers with it, so its registration
        // alone is not enough; this signal brings the second check. The slot is found by its text
        // at run time, so renaming Check means changing it here too.
        bus.connect(Watcher, QStringLiteral("/StatusNotifierWatcher"), Watcher,
                    QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(Check()));
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        xembed_ = std::make_unique<XEmbedTrayWatch>([this] {
            if (appeared_) std::exchange(appeared_, nullptr)();
        });
    // Exchanging before calling empties appeared_ first, so the function cannot be started a
    // second time, even from within its own call.
    if (StatusNotifierHostThere() || (xembed_ && xembed_->There())) std::exchange(appeared_, nullptr)();
}

// Defined here because destroying xembed_ needs the complete XEmbedTrayWatch.
TrayHostWatch::~TrayHostWatch() = default;

void TrayHostWatch::Check() {
    // appeared_ is tested first, which spares the blocking bus call once a tray has been found.
    if (appeared_ && StatusNotifierHostThere()) std::exchange(appeared_, nullptr)();
}

QString TrayHostWatch::Missing() const {
    if (Appeared()) return {};
    return QStringLiteral("notice: no tray on this desktop yet (no StatusNotifierWatcher with a host on the "
                          "session bus") +
           (xembed_ ? QStringLiteral(", no X11 tray") : QString()) +
           QStringLiteral("); the tray icon appears when a tray starts (on GNOME, the AppIndicator extension, "
                          "gnome-shell-extension-appindicator)");
}

}  // namespace drev
