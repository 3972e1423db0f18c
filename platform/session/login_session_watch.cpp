#include "platform/session/login_session_watch.h"

#include <gio/gio.h>

#include <cstdlib>

namespace drev {

namespace {

constexpr const char* Logind = "org.freedesktop.login1";
constexpr const char* SessionInterface = "org.freedesktop.login1.Session";
constexpr int CallTimeoutMs = 2000;

// A call to logind's manager: its one reply value, or null and error set.
GVariant* CallManager(GDBusConnection* bus, const char* method, GVariant* arguments, const char* replyType,
                      GError** error) {
    return g_dbus_connection_call_sync(bus, Logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                       method, arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                       CallTimeoutMs, nullptr, error);
}

std::string TakeMessage(GError* error) {
    std::string message = error != nullptr ? error->message : "no answer";
    if (error != nullptr) g_error_free(error);
    return message;
}

// The session's object path, or empty and why not.
std::string SessionOf(GDBusConnection* bus, std::string& whyNot) {
    GError* error = nullptr;
    GVariant* reply = CallManager(bus, "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())),
                                  "(o)", &error);
    const char* id = std::getenv("XDG_SESSION_ID");
    if (reply == nullptr && id != nullptr && *id != '\0') {
        g_clear_error(&error);
        reply = CallManager(bus, "GetSession", g_variant_new("(s)", id), "(o)", &error);
    }
    if (reply == nullptr) {
        whyNot = TakeMessage(error);
        return "";
    }
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string session = path;
    g_variant_unref(reply);
    return session;
}

// The session's Active property; true when it cannot be read (a session
// logind no longer answers for is no reason to stop).
bool ReadActive(GDBusConnection* bus, const std::string& session) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, Logind, session.c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", SessionInterface, "Active"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        CallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return true;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool active = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) ? g_variant_get_boolean(value) : true;
    g_variant_unref(value);
    g_variant_unref(reply);
    return active;
}

}  // namespace

std::unique_ptr<LoginSessionWatch> LoginSessionWatch::Start(std::string& whyNot) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (address == nullptr) {
        whyNot = "no system D-Bus: " + TakeMessage(error);
        return nullptr;
    }
    // A connection of its own, served on the watch thread alone.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (bus == nullptr) {
        whyNot = "no system D-Bus: " + TakeMessage(error);
        return nullptr;
    }
    std::unique_ptr<LoginSessionWatch> watch(new LoginSessionWatch);
    watch->bus_ = bus;
    std::string failure;
    watch->sessionPath_ = SessionOf(bus, failure);
    if (watch->sessionPath_.empty()) {
        whyNot = "cannot ask logind for this program's login session: " + failure;
        return nullptr;
    }
    watch->context_ = g_main_context_new();
    // Signals are served in the main context that was the thread default
    // when subscribing: the watch thread's.
    g_main_context_push_thread_default(watch->context_);
    watch->subscription_ = g_dbus_connection_signal_subscribe(
        bus, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", watch->sessionPath_.c_str(),
        SessionInterface, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
            static_cast<LoginSessionWatch*>(self)->Changed();
        },
        watch.get(), nullptr);
    g_main_context_pop_thread_default(watch->context_);
    if (!watch->activity_.Open(ReadActive(bus, watch->sessionPath_))) {
        whyNot = "cannot make a pipe";
        return nullptr;
    }
    LoginSessionWatch* self = watch.get();
    watch->thread_ = std::thread([self] {
        g_main_context_push_thread_default(self->context_);
        while (!self->stopping_) g_main_context_iteration(self->context_, TRUE);
        g_main_context_pop_thread_default(self->context_);
    });
    return watch;
}

// Whatever changed, Active is read again: logind may tell it as a value
// or as invalidated.
void LoginSessionWatch::Changed() {
    activity_.Set(ReadActive(bus_, sessionPath_));
}

LoginSessionWatch::~LoginSessionWatch() {
    stopping_ = true;
    if (context_ != nullptr) g_main_context_wakeup(context_);
    if (thread_.joinable()) thread_.join();
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (bus_ != nullptr) {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
    if (context_ != nullptr) {
        // The unsubscription's last callbacks are freed there.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
    }
}

}  // namespace drev
