/*
 * Opens a connection to the Wayland compositor, binds its first seat and its virtual keyboard
 * manager, and turns keymap, key and modifier calls into protocol requests. Connect obtains a
 * display, then FindGlobals fills in the seat, the manager and the keyboard; the Send methods use
 * that keyboard unchecked, so they may run only after both have succeeded. Requests gather in
 * libwayland's buffer until Flush pushes them out, and Sync also waits for the compositor's
 * answer. Trouble while connecting comes back as one line of text, later trouble as
 * std::runtime_error with a line built by Failure.
 */
#include "platform/typer/wayland/wayland_virtual_keyboard.h"

#include "platform/typer/connect_deadline.h"
#include "platform/typer/wayland/wayland_events.h"

#include "platform/typer/wayland/protocol/virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace drev {
namespace {

constexpr const char* OtherTypers = "the other typers are xtest (X11 sessions) and uinput (/dev/uinput)";

// How long the compositor may leave our requests unread before typing
// gives up.
constexpr int CompositorPatienceMs = 10000;

// While connecting, libwayland would add lines of its own on standard error
// (XDG_RUNTIME_DIR not set, say) to the one line this program gives; later
// it may speak again, as it does by default.
void Quiet(const char*, va_list) {}
void ToStandardError(const char* format, va_list arguments) { std::vfprintf(stderr, format, arguments); }

// The time stamp of key requests, from the monotonic clock so that setting the wall clock does not
// move it. The cast keeps the low 32 bits, so the value wraps after about 49.7 days: 4294967 s and
// 296 ms make 4294967296, which becomes 0.
std::uint32_t MillisecondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Owns the display connection and the proxies made on it, hence no copying. The listeners are
// given the bare address of the object, so it must stay where it was created; Connect therefore
// makes it on the heap.
class WaylandVirtualKeyboard final : public VirtualKeyboard {
public:
    static std::unique_ptr<WaylandVirtualKeyboard> Connect(std::string& error);
    ~WaylandVirtualKeyboard() override;
    WaylandVirtualKeyboard(const WaylandVirtualKeyboard&) = delete;
    WaylandVirtualKeyboard& operator=(const WaylandVirtualKeyboard&) = delete;

    void SendKeymap(const std::string& xkbText) override;
    void SendKey(std::uint32_t key, bool pressed) override {
        zwp_virtual_keyboard_v1_key(keyboard_, MillisecondsNow(), key,
                                    pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    void SendModifiers(std::uint32_t depressed, std::uint32_t group) override {
        zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, group);
    }
    void Flush() override;
    void Sync() override;
    void ReadEvents() override;
    bool SeatHadKeyboard() const override { return seatHadKeyboard_; }
    std::optional<std::vector<ClientBuffer>> ClientBuffers() override {
        return CompositorClientBuffers(wl_display_get_fd(display_));
    }

private:
    // Takes over the display, which must not be null: the destructor disconnects it without
    // asking.
    explicit WaylandVirtualKeyboard(wl_display* display) : display_(display) {}
    bool FindGlobals(std::string& error);
    [[noreturn]] void Fail();
    std::string Failure() const;

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    // Does nothing but must be there, since libwayland aborts on an event whose listener entry is
    // null.
    static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    // Each event replaces the whole mask. FindGlobals looks at it once, so a later change does not
    // reach seatHadKeyboard_.
    static void OnCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
        static_cast<WaylandVirtualKeyboard*>(data)->capabilities_ = capabilities;
    }
    // Seats send their name only from version 2 on, and this one is bound at version 1; the entry
    // just fills the table.
    static void OnSeatName(void*, wl_seat*, const char*) {}
    // Static because libwayland keeps the pointer to a listener, not a copy, for as long as the
    // proxy lives.
    static constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};
    static constexpr wl_seat_listener SeatListener = {OnCapabilities, OnSeatName};

    // The proxies below live on this connection, so they have to be destroyed before it is
    // disconnected.
    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    // A mask of WL_SEAT_CAPABILITY bits, 0 until the seat has reported.
    std::uint32_t capabilities_ = 0;
    bool seatHadKeyboard_ = false;
};

// Runs from within the round trips of FindGlobals, once for each global the compositor announces.
// The null checks keep the first seat and the first manager; with two seats announced, the second
// is passed over.
void WaylandVirtualKeyboard::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                      const char* interface, std::uint32_t) {
    auto* self = static_cast<WaylandVirtualKeyboard*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        // Added before anything more is dispatched, so that the capabilities event, which the
        // compositor sends in answer to the bind, finds its handler.
        wl_seat_add_listener(self->seat_, &SeatListener, self);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
               self->manager_ == nullptr) {
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

// Three outcomes are told apart: no result within the deadline, a null display because the
// connection failed, and a display that FindGlobals can go on with. The first two fill in the
// error here, the last leaves that to FindGlobals.
std::unique_ptr<WaylandVirtualKeyboard> WaylandVirtualKeyboard::Connect(std::string& error) {
    wl_log_set_handler_client(Quiet);
    // Its destructor gives libwayland its voice back on every way out of the function, early
    // returns included.
    struct SpeakAgain {
        ~SpeakAgain() { wl_log_set_handler_client(ToStandardError); }
    } speakAgain;
    // The compositor's first answer within the deadline.
    const auto connected = ConnectWithin<wl_display*>(
        ConnectDeadline,
        [] {
            // Connecting alone proves little, as the kernel completes it for a stopped compositor
            // whose socket still listens; only the round trip shows that someone answers. Its
            // result can be ignored, because a connection error stays on the display and makes the
            // round trips in FindGlobals fail.
            wl_display* opened = wl_display_connect(nullptr);
            if (opened != nullptr) wl_display_roundtrip(opened);
            return opened;
        },
        [](wl_display* late) {
            if (late != nullptr) wl_display_disconnect(late);
        });
    if (!connected) {
        // wayland-0 is the name libwayland itself falls back to when the variable is not set.
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = "the Wayland display \"" + std::string(name != nullptr ? name : "wayland-0") +
                "\" accepts the connection but does not answer (waited " + std::to_string(ConnectDeadline.count()) +
                " s); is the compositor stopped? " + OtherTypers;
        return nullptr;
    }
    wl_display* display = *connected;
    if (display == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = name != nullptr && *name != '\0'
                    ? "cannot connect to the Wayland display \"" + std::string(name) + "\" (" +
                          std::strerror(errno) + "); the wayland typer needs a running Wayland session; " +
                          OtherTypers
                    : std::string("no Wayland display: the wayland typer needs a Wayland session "
                                  "(WAYLAND_DISPLAY is not set); ") +
                          OtherTypers;
        return nullptr;
    }
    // From here on the object owns the display, so a failure in FindGlobals also disconnects it,
    // through a destructor that copes with proxies still null.
    std::unique_ptr<WaylandVirtualKeyboard> keyboard(new WaylandVirtualKeyboard(display));
    if (!keyboard->FindGlobals(error)) return nullptr;
    return keyboard;
}

bool WaylandVirtualKeyboard::FindGlobals(std::string& error) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &RegistryListener, this);
    // The first round trip lists the globals, the second brings the seat's
    // capabilities.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        // Asked for while the display still exists, since the caller destroys it as soon as false
        // is returned.
        error = Failure();
        return false;
    }
    if (manager_ == nullptr) {
        error = std::string("the Wayland compositor does not offer the virtual-keyboard protocol "
                            "(zwp_virtual_keyboard_manager_v1) that the wayland typer needs; wlroots "
                            "compositors such as sway offer it, GNOME and KDE Plasma do not; ") +
                OtherTypers;
        return false;
    }
    if (seat_ == nullptr) {
        error = std::string("the Wayland compositor has no seat to type on; ") + OtherTypers;
        return false;
    }
    // Must be noted before the virtual keyboard is created, which may itself give the seat the
    // keyboard capability.
    seatHadKeyboard_ = (capabilities_ & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    // Only queues the request, so success here does not mean that the compositor agreed. A refusal
    // arrives later as a protocol error, and Flush or Sync then throws.
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    return true;
}

// Nothing may be thrown out of a destructor, so the failures of Sync and Flush end in the catch.
// Waiting for the compositor can hold up destruction for seconds.
WaylandVirtualKeyboard::~WaylandVirtualKeyboard() {
    try {
        // sway drops the keys that come in one batch with the keyboard's
        // end: they must have been handled before it goes.
        if (keyboard_ != nullptr) Sync();
        if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
        // Sends the destroy request, which would otherwise remain in the buffer when the
        // connection closes.
        Flush();
    } catch (const std::runtime_error&) {
        // The compositor is gone, and nothing is held there any more.
    }
    if (manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

// The protocol takes a keymap as a descriptor and a size, so the text goes into an anonymous
// memory file. Five characters of text give a size of 6. On failure the file is closed and
// std::runtime_error thrown, with no request queued.
void WaylandVirtualKeyboard::SendKeymap(const std::string& xkbText) {
    // The compositor maps the text with its terminating zero.
    const int fd = memfd_create("drev-keyboard-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw std::runtime_error(std::string("cannot make the keymap file: ") + std::strerror(errno));
    const std::size_t size = xkbText.size() + 1;
    std::size_t written = 0;
    // A write may take only a part: of 6 bytes, a first write of 4 leaves the next one to ask for
    // 2.
    while (written < size) {
        const ssize_t n = write(fd, xkbText.c_str() + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could go round without ever advancing.
        if (n <= 0) {
            // Saved because close() may change errno before the message is made.
            const int failure = errno;
            close(fd);
            throw std::runtime_error(std::string("cannot write the keymap file: ") + std::strerror(failure));
        }
        written += static_cast<std::size_t>(n);
    }
    // The seals come after the last write because F_SEAL_WRITE would refuse it, and they need
    // MFD_ALLOW_SEALING above. Once they hold, neither the length nor the content can change under
    // a compositor that has the file mapped.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(size));
    close(fd);  // the request took a copy
}

// EAGAIN means that the socket is full, and then poll waits for room. Each pass has its own 10 s,
// so the limit is on a stretch without any reading, not on the whole flush. A hang-up also wakes
// poll, and the next attempt to flush reports it.
void WaylandVirtualKeyboard::Flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) Fail();
        pollfd writable{wl_display_get_fd(display_), POLLOUT, 0};
        const int ready = poll(&writable, 1, CompositorPatienceMs);
        if (ready < 0 && errno != EINTR) Fail();
        if (ready == 0)
            throw std::runtime_error("the Wayland compositor has not read the keys for " +
                                     std::to_string(CompositorPatienceMs / 1000) + " s");
    }
    if (wl_display_get_error(display_) != 0) Fail();
}

// A round trip, as wl_display_roundtrip() makes it, but one that gives up
// when the compositor does not answer.
void WaylandVirtualKeyboard::Sync() {
    static constexpr wl_callback_listener Done = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    bool done = false;
    // The owner destroys the callback even when an exception leaves the loop; otherwise a late
    // answer would write to a `done` that no longer exists.
    std::unique_ptr<wl_callback, void (*)(wl_callback*)> callback(wl_display_sync(display_), wl_callback_destroy);
    wl_callback_add_listener(callback.get(), &Done, &done);
    // One deadline for all passes, so that a compositor sending other events but not the answer
    // cannot keep extending the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CompositorPatienceMs);
    while (!done) {
        // The sync request is itself only queued, so waiting without this flush could wait for an
        // answer to a question never sent.
        Flush();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("the Wayland compositor has not answered for " +
                                     std::to_string(CompositorPatienceMs / 1000) + " s");
        if (!DispatchWaylandEvents(display_, static_cast<int>(left.count()))) Fail();
    }
}

void WaylandVirtualKeyboard::ReadEvents() {
    if (!DispatchWaylandEvents(display_, 0)) Fail();
    Flush();
}

// Reads what is left first, so that an error the compositor sent before
// hanging up is the one reported.
void WaylandVirtualKeyboard::Fail() {
    if (wl_display_get_error(display_) == 0) DispatchWaylandEvents(display_, 0);
    throw std::runtime_error(Failure());
}

// Words the error recorded on the display. EPROTO means that the compositor objected to a request,
// and the interface and code say to which; anything else is a lost connection, worded as EPIPE
// when nothing is recorded.
std::string WaylandVirtualKeyboard::Failure() const {
    const int failure = wl_display_get_error(display_);
    if (failure == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        // A code has meaning only within its interface, so both must match before the refusal is
        // named.
        if (interface == &zwp_virtual_keyboard_manager_v1_interface &&
            code == ZWP_VIRTUAL_KEYBOARD_MANAGER_V1_ERROR_UNAUTHORIZED)
            return std::string("the Wayland compositor does not let this program make a virtual keyboard; ") +
                   OtherTypers;
        return "the Wayland compositor ended the connection (error " + std::to_string(code) + " on " +
               (interface != nullptr ? interface->name : "an unknown object") + ")";
    }
    return std::string("the connection to the Wayland compositor was lost (") +
           std::strerror(failure != 0 ? failure : EPIPE) + ")";
}

}  // namespace

std::unique_ptr<VirtualKeyboard> OpenWaylandVirtualKeyboard(std::string& error) {
    return WaylandVirtualKeyboard::Connect(error);
}

}  // namespace drev
