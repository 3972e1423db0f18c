#include "platform/typer/uinput/shell_round_trip.h"

#include <gio/gio.h>

#include <memory>

namespace drev {
namespace {

constexpr const char* Shell = "org.gnome.Shell";
constexpr int TimeoutMs = 1000;

struct BusUnref {
    void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
};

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
    std::shared_ptr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), BusUnref{});
    if (!bus || !ShellOnBus(bus.get())) return {};
    // A property of the Shell's own object: the Shell's main loop answers
    // it (GDBus answers a Peer ping in its own thread).
    return [bus] {
        GVariant* reply = g_dbus_connection_call_sync(
            bus.get(), Shell, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", Shell, "ShellVersion"), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, TimeoutMs,
            nullptr, nullptr);
        if (reply != nullptr) g_variant_unref(reply);
    };
}

}  // namespace drev
