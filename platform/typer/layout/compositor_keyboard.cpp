/*
 * Holds one client connection to the compositor and keeps the latest keymap text and group it
 * sent. Connect binds a seat, the seat's capabilities bring the keyboard, and the keyboard's
 * events fill the Connection through static listener functions that get it as their data pointer.
 * After Connect, events are handled only while Poll dispatches them, and the changed flag carries
 * the news from the listeners to Poll's return value.
 */
#include "platform/typer/layout/compositor_keyboard.h"

#include "platform/typer/wayland/wayland_events.h"

#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace drev {
namespace {

constexpr int KeymapWaitMs = 2000;

// libwayland speaks on standard error of its own (no XDG_RUNTIME_DIR, say):
// here a missing compositor is no error, the layout settings serve instead.
void Quiet(const char*, va_list) {}
// Stands in for libwayland's default handler, which cannot be read back and restored once Quiet
// has replaced it.
void ToStandardError(const char* format, va_list arguments) { std::vfprintf(stderr, format, arguments); }

// Returns an empty string when the mapping fails, as it does for size 0. The text normally ends in
// a null byte counted in size; strnlen leaves it out and never reads past size if it is absent.
// The descriptor stays open for the caller to close.
std::string ReadKeymap(int fd, std::uint32_t size) {
    std::string text;
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        text.assign(static_cast<const char*>(mapped), strnlen(static_cast<const char*>(mapped), size));
        munmap(mapped, size);
    }
    return text;
}

}  // namespace

// The listeners keep the raw address of this object, so it must stay in one place: it lives on the
// heap and only the unique_ptr to it is moved.
struct CompositorKeyboard::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::string keymap;
    std::uint32_t group = 0;
    bool changed = false;

    // The proxies belong to the display, so they are destroyed before it is disconnected. The null
    // checks let Connect give up at any step and still clean up what it had made.
    ~Connection() {
        if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
        if (seat != nullptr) wl_seat_destroy(seat);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        // The first seat announced is taken and later ones are passed over. It is bound at version
        // 1, whatever the compositor offers, which also holds its keyboard to the events of that
        // version.
        if (std::strcmp(interface, wl_seat_interface.name) != 0 || self->seat != nullptr) return;
        self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(self->seat, &SeatListener, self);
    }
    static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<Connection*>(data);
        // Capabilities may be announced again at any time; the null check keeps a second
        // announcement from making another keyboard and losing the first.
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && self->keyboard == nullptr) {
            self->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard, &KeyboardListener, self);
        }
    }
    static void OnSeatName(void*, wl_seat*, const char*) {}

    static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
        auto* self = static_cast<Connection*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            std::string text = ReadKeymap(fd, size);
            // A keymap sent again with the same text is not a change, so Poll does not report it.
            if (!text.empty() && text != self->keymap) {
                self->keymap = std::move(text);
                self->changed = true;
            }
        }
        // The descriptor is the receiver's to close, also when the format is not one we read;
        // otherwise each keymap event would leak one.
        close(fd);
    }
    static void OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t group) {
        auto* self = static_cast<Connection*>(data);
        if (group != self->group) {
            self->group = group;
            self->changed = true;
        }
    }
    static void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    // Every slot needs a function, even an empty one: libwayland aborts when an event arrives for
    // a null entry.
    static constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};
    static constexpr wl_seat_listener SeatListener = {OnCapabilities, OnSeatName};
    static constexpr wl_keyboard_listener KeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers,
                                                                OnRepeatInfo};

    bool Read(int waitMs) { return DispatchWaylandEvents(display, waitMs); }
};

CompositorKeyboard::CompositorKeyboard(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
CompositorKeyboard::~CompositorKeyboard() = default;

std::unique_ptr<CompositorKeyboard> CompositorKeyboard::Connect() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    auto connection = std::make_unique<Connection>();
    // The log handler is global to the process, so it is silenced for the connection attempt only
    // and put back before the result is looked at.
    wl_log_set_handler_client(Quiet);
    connection->display = wl_display_connect(nullptr);
    wl_log_set_handler_client(ToStandardError);
    if (connection->display == nullptr) return nullptr;
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &Connection::RegistryListener, connection.get());
    // The globals, then the seat's capabilities and with them the keyboard.
    if (wl_display_roundtrip(connection->display) < 0 || wl_display_roundtrip(connection->display) < 0) return nullptr;
    if (connection->keyboard == nullptr) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KeymapWaitMs);
    while (connection->keymap.empty()) {
        // The time left is worked out anew in each pass, since other events can end a Read before
        // the keymap comes: after 500 ms the next Read gets at most 1500.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !connection->Read(static_cast<int>(left))) return nullptr;
    }
    // The first keymap is part of connecting; without this the first Poll would report it as a
    // change.
    connection->changed = false;
    return std::unique_ptr<CompositorKeyboard>(new CompositorKeyboard(std::move(connection)));
}

bool CompositorKeyboard::Poll() {
    connection_->Read(0);  // a lost connection leaves the last keymap in force
    return std::exchange(connection_->changed, false);
}

// The reference is to the connection's own string, whose text a later Poll may replace.
const std::string& CompositorKeyboard::KeymapText() const { return connection_->keymap; }
std::uint32_t CompositorKeyboard::Group() const { return connection_->group; }

}  // namespace drev
