#include "platform/typer/layout/desktop_layout_watch.h"

#include "platform/typer/layout/session_keyboard.h"

#include <gio/gio.h>

#include <utility>

namespace drev {
namespace {

constexpr const char* KdeService = "org.kde.keyboard";
constexpr const char* KdePath = "/Layouts";
constexpr const char* KdeInterface = "org.kde.KeyboardLayouts";

std::vector<std::pair<std::string, std::string>> SourceList(GSettings* settings, const char* key) {
    std::vector<std::pair<std::string, std::string>> sources;
    GVariant* value = g_settings_get_value(settings, key);
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    const char* type = nullptr;
    const char* id = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &type, &id)) sources.emplace_back(type, id);
    g_variant_unref(value);
    return sources;
}

class GnomeInputSourcesWatch final : public LayoutWatch {
public:
    explicit GnomeInputSourcesWatch(GSettings* settings) : settings_(settings) {}
    ~GnomeInputSourcesWatch() override { g_object_unref(settings_); }

    std::optional<SessionKeyboard> Changed(const SessionKeyboard& current) override {
        GnomeInputSources gnome;
        gnome.sources = SourceList(settings_, "sources");
        gnome.mruSources = SourceList(settings_, "mru-sources");
        std::optional<SessionKeyboard> now = KeyboardFromGnome(gnome);
        if (!now || (now->layouts == current.layouts && now->activeLayout == current.activeLayout)) return std::nullopt;
        SessionKeyboard changed = current;  // the options and the rest stay
        changed.layouts = now->layouts;
        changed.activeLayout = now->activeLayout;
        return changed;
    }

private:
    GSettings* settings_;
};

class KdeLayoutsWatch final : public LayoutWatch {
public:
    KdeLayoutsWatch(GDBusConnection* bus, GMainContext* context) : bus_(bus), context_(context) {
        g_main_context_push_thread_default(context_);
        subscription_ = g_dbus_connection_signal_subscribe(bus_, KdeService, KdeInterface, "layoutChanged", KdePath,
                                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnLayoutChanged, this,
                                                           nullptr);
        g_main_context_pop_thread_default(context_);
    }
    ~KdeLayoutsWatch() override {
        g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
        g_object_unref(bus_);
    }

    std::optional<SessionKeyboard> Changed(const SessionKeyboard& current) override {
        while (g_main_context_iteration(context_, FALSE)) {
        }
        if (!said_ || *said_ >= current.layouts.size() || *said_ == current.activeLayout) return std::nullopt;
        SessionKeyboard changed = current;
        changed.activeLayout = *said_;
        return changed;
    }

private:
    static void OnLayoutChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                GVariant* parameters, gpointer data) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
        guint32 index = 0;
        g_variant_get(parameters, "(u)", &index);
        static_cast<KdeLayoutsWatch*>(data)->said_ = index;
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    guint subscription_ = 0;
    std::optional<std::size_t> said_;
};

}  // namespace

std::shared_ptr<LayoutWatch> WatchGnomeInputSources() {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (schemas == nullptr) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, "org.gnome.desktop.input-sources", TRUE);
    if (schema == nullptr) return nullptr;
    const bool complete = g_settings_schema_has_key(schema, "sources") && g_settings_schema_has_key(schema, "mru-sources");
    GSettings* settings = complete ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
    g_settings_schema_unref(schema);
    if (settings == nullptr) return nullptr;
    return std::make_shared<GnomeInputSourcesWatch>(settings);
}

std::shared_ptr<LayoutWatch> WatchKdeLayouts() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return nullptr;
    return std::make_shared<KdeLayoutsWatch>(bus, g_main_context_new());
}

std::optional<std::size_t> AskKdeCurrentLayout(int timeoutMs) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(bus, KdeService, KdePath, KdeInterface, "getLayout", nullptr,
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs,
                                                  nullptr, nullptr);
    g_object_unref(bus);
    if (reply == nullptr) return std::nullopt;
    guint32 index = 0;
    g_variant_get(reply, "(u)", &index);
    g_variant_unref(reply);
    return index;
}

}  // namespace drev
