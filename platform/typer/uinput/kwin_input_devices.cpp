/*
 * Builds a function that asks KWin afresh at each call whether an event node is in its device
 * list. KwinInputDevices makes one trial query first and gives an empty function if that fails.
 * The function it returns holds its own share of the bus connection, which so lives as long as the
 * function does.
 */
#include "platform/typer/uinput/kwin_input_devices.h"

#include "platform/typer/uinput/session_bus.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace drev {
namespace {

// The event nodes KWin has taken; nothing when it does not answer.
std::optional<std::vector<std::string>> TakenDevices(GDBusConnection* bus) {
    GVariant* value = PropertyOf(bus, "org.kde.KWin", "/org/kde/KWin/InputDevice", "org.kde.KWin.InputDeviceManager",
                                 "devicesSysNames");
    if (value == nullptr) return std::nullopt;
    std::optional<std::vector<std::string>> names;
    // A value of another type leaves names empty, which callers treat like no answer.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        names.emplace();
        gsize count = 0;
        const gchar** strings = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i) names->emplace_back(strings[i]);
        // Frees only the array; the strings belong to value, so they are copied before the unref.
        g_free(strings);
    }
    g_variant_unref(value);
    return names;
}

}  // namespace

std::function<bool(const std::string&)> KwinInputDevices() {
    BusConnection bus = SessionBus();
    if (!bus || !TakenDevices(bus.get())) return {};
    return [bus](const std::string& eventNode) {
        const std::optional<std::vector<std::string>> taken = TakenDevices(bus.get());
        // KWin gone meanwhile: nothing left to wait for.
        if (!taken) return true;
        return std::ranges::find(*taken, eventNode) != taken->end();
    };
}

}  // namespace drev
