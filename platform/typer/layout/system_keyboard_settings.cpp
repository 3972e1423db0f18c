#include "platform/typer/layout/system_keyboard_settings.h"

#include "platform/typer/layout/compositor_keyboard.h"
#include "platform/typer/layout/console_keymap.h"
#include "platform/typer/layout/desktop_layout_watch.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace drev {
namespace {

constexpr const char* GnomeSchema = "org.gnome.desktop.input-sources";
constexpr int LocaledTimeoutMs = 2000;

struct VariantUnref { void operator()(GVariant* v) const { g_variant_unref(v); } };
using Variant = std::unique_ptr<GVariant, VariantUnref>;

std::vector<std::pair<std::string, std::string>> SourceList(GSettings* settings, GSettingsSchema* schema,
                                                            const char* key) {
    std::vector<std::pair<std::string, std::string>> sources;
    if (!g_settings_schema_has_key(schema, key)) return sources;
    const Variant value(g_settings_get_value(settings, key));
    GVariantIter iter;
    g_variant_iter_init(&iter, value.get());
    const char* type = nullptr;
    const char* id = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &type, &id)) sources.emplace_back(type, id);
    return sources;
}

// Whether something listens on the Unix socket at `path` (a leading '@':
// Linux's abstract namespace).
bool SocketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path.front() == '@') address.sun_path[0] = '\0';
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EAGAIN;
    close(fd);
    return answers;
}

// The local X server's socket number of ":N", ":N.S" or "unix:N"; empty
// for a display on another host.
std::string LocalXDisplayNumber(const std::string& display) {
    std::string rest;
    if (display.starts_with(":")) rest = display.substr(1);
    else if (display.starts_with("unix:")) rest = display.substr(5);
    else return {};
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
    return number;
}

std::string StringProperty(GVariant* properties, const char* name) {
    const char* value = nullptr;
    return g_variant_lookup(properties, name, "&s", &value) ? value : "";
}

}  // namespace

std::string SystemKeyboardSettings::Environment(const char* name) const {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::optional<std::string> SystemKeyboardSettings::ReadFile(const std::string& path) const {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<GnomeInputSources> SystemKeyboardSettings::GnomeInputSettings() const {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (schemas == nullptr) return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, GnomeSchema, TRUE);
    if (schema == nullptr) return std::nullopt;
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    GnomeInputSources gnome;
    gnome.sources = SourceList(settings, schema, "sources");
    gnome.mruSources = SourceList(settings, schema, "mru-sources");
    if (g_settings_schema_has_key(schema, "xkb-options")) {
        gchar** options = g_settings_get_strv(settings, "xkb-options");
        for (gchar** option = options; *option != nullptr; ++option) gnome.xkbOptions.emplace_back(*option);
        g_strfreev(options);
    }
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return gnome;
}

std::optional<CompositorKeymap> SystemKeyboardSettings::Compositor() const {
    std::shared_ptr<CompositorKeyboard> keyboard = CompositorKeyboard::Connect();
    if (!keyboard) return std::nullopt;
    return CompositorKeymap{keyboard->KeymapText(), keyboard->Group(), keyboard};
}

std::optional<ConsoleKeymap> SystemKeyboardSettings::ConsoleKeys() const {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (auto keymap = ReadConsoleKeymap(fd)) return keymap;
    for (const char* path : {"/dev/tty", "/dev/tty0"}) {
        const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        auto keymap = ReadConsoleKeymap(fd);
        close(fd);
        if (keymap) return keymap;
    }
    return std::nullopt;
}

bool SystemKeyboardSettings::DisplayServerAnswers() const {
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (!wayland.empty() &&
        SocketAnswers(wayland.front() == '/' ? wayland : Environment("XDG_RUNTIME_DIR") + "/" + wayland))
        return true;
    const std::string number = LocalXDisplayNumber(Environment("DISPLAY"));
    return !number.empty() && (SocketAnswers("@/tmp/.X11-unix/X" + number) || SocketAnswers("/tmp/.X11-unix/X" + number));
}

std::optional<std::size_t> SystemKeyboardSettings::KdeCurrentLayout() const {
    return AskKdeCurrentLayout(LocaledTimeoutMs);
}

std::shared_ptr<LayoutWatch> SystemKeyboardSettings::WatchGnome() const { return WatchGnomeInputSources(); }
std::shared_ptr<LayoutWatch> SystemKeyboardSettings::WatchKde() const { return WatchKdeLayouts(); }

bool SystemKeyboardSettings::IbusOnSessionBus() const {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return false;
    bool owned = false;
    // IBus's own name, and the one it serves sandboxed applications with.
    for (const char* name : {"org.freedesktop.IBus", "org.freedesktop.portal.IBus"}) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, LocaledTimeoutMs, nullptr,
            nullptr);
        if (reply == nullptr) continue;
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
        owned = owned || has;
    }
    g_object_unref(bus);
    return owned;
}

std::optional<LocaledKeyboard> SystemKeyboardSettings::Localed() const {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (bus == nullptr) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.locale1", "/org/freedesktop/locale1", "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", "org.freedesktop.locale1"), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        LocaledTimeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    if (reply == nullptr) return std::nullopt;
    const Variant owned(reply);
    const Variant properties(g_variant_get_child_value(reply, 0));
    return LocaledKeyboard{StringProperty(properties.get(), "X11Layout"),
                           StringProperty(properties.get(), "X11Variant"),
                           StringProperty(properties.get(), "X11Model"),
                           StringProperty(properties.get(), "X11Options")};
}

}  // namespace drev
