/*
 * Tries the display servers for real and reads which platforms Qt's plugins offer, so that a
 * failure becomes one line of text. ConnectToX and ConnectToWayland both make their attempt
 * through ConnectWithin under ConnectDeadline, so a server that accepts but stays silent gives a
 * message too. Both hold back what the client libraries print, one by redirecting standard error,
 * the other by a flag, and both means act on the whole process. SystemDesktopProbes binds these
 * functions together and owns the X connection that answered.
 */
#include "app/desktop_probes.h"

#include "platform/typer/connect_deadline.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace drev {

namespace {

// libxcb writes the reason a server gives for refusing a client straight to
// standard error. While a catcher lives, that goes to a file in memory, for
// the one message the program gives instead.
class StandardErrorCatcher {
public:
    StandardErrorCatcher() {
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        file_ = memfd_create("drev-desktop-check", MFD_CLOEXEC);
        // Redirects only when both descriptors are there; otherwise messages still reach standard
        // error and FirstLine finds nothing.
        if (saved_ >= 0 && file_ >= 0) dup2(file_, STDERR_FILENO);
    }
    ~StandardErrorCatcher() { Restore(); }

    // What was written meanwhile, up to its first line end.
    std::string FirstLine() {
        Restore();
        std::string text(512, '\0');
        // pread from 0, because file_ shares its offset with the redirected standard error: after
        // a write it stands at the end, where read would get nothing.
        const ssize_t got = file_ >= 0 ? pread(file_, text.data(), text.size(), 0) : -1;
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        text = text.substr(0, text.find('\n'));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        return text;
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            if (file_ >= 0) dup2(saved_, STDERR_FILENO);
            close(saved_);
            // Marks it done: the destructor calls again after FirstLine, and must not close a
            // number that may be in use anew.
            saved_ = -1;
        }
    }

    int saved_ = -1;
    int file_ = -1;
};

// libwayland-client logs its own complaints to standard error; during the
// probe they are the probe's to tell, at other times they go out as ever.
bool waylandProbing = false;

void WaylandLog(const char* format, va_list arguments) {
    if (!waylandProbing) std::vfprintf(stderr, format, arguments);
}

// The interface every Qt platform plugin implements, as its metadata names it.
constexpr char PlatformPluginInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

// Expects {"IID": ..., "MetaData": {"Keys": ["xcb"]}}. A missing entry reads as an empty value, so
// a file that is no plugin adds no names.
void AddKeys(const QJsonObject& metaData, std::vector<std::string>& names) {
    if (metaData.value(QStringLiteral("IID")).toString() != QLatin1String(PlatformPluginInterface)) return;
    const QJsonArray keys = metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const QJsonValue& key : keys) names.push_back(key.toString().toStdString());
}

}  // namespace

std::optional<std::string> ConnectToX(const std::string& display, XConnection* kept) {
    StandardErrorCatcher catcher;
    struct Connected {
        xcb_connection_t* connection;
        int screen;
    };
    // The attempt takes its own copy of display, as it may outlast this call; a connection that
    // comes after the deadline is closed by the last function.
    const auto connected = ConnectWithin<Connected>(
        ConnectDeadline,
        [display] {
            Connected c{nullptr, 0};
            c.connection = xcb_connect(display.c_str(), &c.screen);
            return c;
        },
        [](Connected late) { xcb_disconnect(late.connection); });
    if (!connected)
        return "the X server on DISPLAY " + display + " accepts the connection but does not answer (waited " +
               std::to_string(ConnectDeadline.count()) + " s); is it stopped?";
    const int screen = connected->screen;
    // xcb_connect gives an object even on failure, never null, so it is owned from here and closed
    // on each path unless handed over.
    XConnection connection(connected->connection, xcb_disconnect);
    const int fault = xcb_connection_has_error(connection.get());
    if (fault == 0 && kept != nullptr) *kept = std::move(connection);
    connection.reset();
    const std::string told = catcher.FirstLine();
    switch (fault) {
    case 0: return std::nullopt;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "DISPLAY is \"" + display + "\", not a display name such as :0 or host:0";
    // xcb takes the screen from the name: ":0.5" on a server with one screen gives "has no screen
    // 5".
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server on DISPLAY " + display + " has no screen " + std::to_string(screen);
    default:
        if (!told.empty())
            return "the X server on DISPLAY " + display + " refuses the connection: " + told +
                   " (see XAUTHORITY and xauth(1))";
        return "no X server answers on DISPLAY " + display;
    }
}

std::optional<std::string> ConnectToWayland() {
    wl_log_set_handler_client(WaylandLog);
    waylandProbing = true;
    const auto answered = ConnectWithin<std::optional<std::string>>(
        ConnectDeadline,
        []() -> std::optional<std::string> {
            wl_display* display = wl_display_connect(nullptr);
            if (display == nullptr) return std::strerror(errno);
            std::optional<std::string> why;
            // Connecting shows only that the socket accepts; the round trip waits until the
            // compositor has handled a request.
            if (wl_display_roundtrip(display) < 0)
                why = std::string("the connection broke: ") + std::strerror(wl_display_get_error(display));
            wl_display_disconnect(display);
            return why;
        },
        {});
    waylandProbing = false;
    // Two layers: an empty outer value means the deadline passed, an empty inner one that the
    // compositor answered.
    if (!answered)
        return "the compositor accepts the connection but does not answer (waited " +
               std::to_string(ConnectDeadline.count()) + " s); is it stopped?";
    return *answered;
}

std::vector<std::string> QtPlatformNames() {
    // Where Qt looks: QT_QPA_PLATFORM_PLUGIN_PATH itself, then platforms/
    // under each of its library paths; and the plugins built in.
    QStringList folders;
    const QString ownFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!ownFolder.isEmpty()) folders << ownFolder;
    for (const QString& path : QCoreApplication::libraryPaths()) folders << path + QStringLiteral("/platforms");
    std::vector<std::string> names;
    // metaData reads a file without loading its library. A folder that does not exist lists no
    // files, and a plugin in two folders is named twice.
    for (const QString& folder : folders)
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            AddKeys(QPluginLoader(file.absoluteFilePath()).metaData(), names);
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) AddKeys(plugin.metaData(), names);
    return names;
}

// The lambda keeps this, so the object must stay where it was built while its probes are in use.
SystemDesktopProbes::SystemDesktopProbes()
    : keptX_(nullptr, xcb_disconnect),
      probes_{[](const char* name) { return std::getenv(name); },
              [this](const std::string& display) { return ConnectToX(display, &keptX_); },
              ConnectToWayland, QtPlatformNames} {}

}  // namespace drev
