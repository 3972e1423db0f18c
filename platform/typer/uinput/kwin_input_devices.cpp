#include "platform/typer/uinput/kwin_input_devices.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace drev {
namespace {

constexpr int TimeoutMs = 1000;

struct BusUnref {
    void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
};

// The event nodes KWin has taken; nothing when it does not answer.
std::optional<std::vector<std::string>> TakenDevices(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/InputDevice", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.KWin.InputDeviceManager", "devicesSysNames"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, TimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<std::vector<std::string>> names;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        names.emplace();
        gsize count = 0;
        const gchar** strings = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i) names->emplace_back(strings[i]);
        g_free(strings);
    }
    g_variant_unref(value);
    g_variant_unref(reply);
    return names;
}

}  // namespace

std::function<bool(const std::string&)> KwinInputDevices() {
    std::shared_ptr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), BusUnref{});
    if (!bus || !TakenDevices(bus.get())) return {};
    return [bus](const std::string& eventNode) {
        const std::optional<std::vector<std::string>> taken = TakenDevices(bus.get());
        // KWin gone meanwhile: nothing left to wait for.
        if (!taken) return true;
        return std::ranges::find(*taken, eventNode) != taken->end();
    };
}

}  // namespace drev
