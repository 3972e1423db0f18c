#include "platform/typer/uinput/shell_round_trip.h"

#include "platform/typer/uinput/session_bus.h"

namespace drev {
namespace {

constexpr const char* Shell = "org.gnome.Shell";
constexpr int TimeoutMs = 1000;

bool ShellOnBus(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", Shell),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, TimeoutMs, nullptr,
                                                  nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

}  // namespace

std::function<void()> GnomeShellRoundTrip() {
    BusConnection bus = SessionBus();
    if (!bus || !ShellOnBus(bus.get())) return {};
    // A property of the Shell's own object: the Shell's main loop answers
    // it (GDBus answers a Peer ping in its own thread).
    return [bus] {
        if (GVariant* version = PropertyOf(bus.get(), Shell, "/org/gnome/Shell", Shell, "ShellVersion"))
            g_variant_unref(version);
    };
}

}  // namespace drev
