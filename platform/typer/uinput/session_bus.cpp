/*
 * Wraps GDBus's blocking calls: SessionBus ties the connection's reference to a shared_ptr, and
 * PropertyOf reads one property through the standard Properties interface. Errors are dropped, so
 * callers see only an empty result.
 */
#include "platform/typer/uinput/session_bus.h"

namespace drev {

BusConnection SessionBus() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return {};
    return BusConnection(bus, [](GDBusConnection* connection) { g_object_unref(connection); });
}

GVariant* PropertyOf(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                     const char* property) {
    constexpr int TimeoutMs = 1000;
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, TimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    // Unpacks the inner variant with a reference of its own, so it outlives the reply released
    // next.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

}  // namespace drev
