// The user's own keyboard, for tests: a virtual keyboard with the US
// layout (or LAYOUT) on the compositor of WAYLAND_DISPLAY, standing in for
// a physical keyboard on the seat.
//
//   user_keyboard idle [LAYOUT]      just be there
//   user_keyboard capslock [LAYOUT]  lock Caps Lock on it, as the user would
//   user_keyboard hold [LAYOUT]      press Shift and A and keep them down
//
// Says "ready" on standard output once the compositor has it all, then
// waits to be ended by a signal.
#include "platform/typer/wayland/protocol/virtual-keyboard-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

wl_seat* seat = nullptr;
zwp_virtual_keyboard_manager_v1* manager = nullptr;

void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener Registry = {OnGlobal, OnGlobalRemove};

std::string KeymapOf(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{};
    names.layout = layout;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    std::string result = text != nullptr ? text : "";
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (argc > 3 || (mode != "idle" && mode != "capslock" && mode != "hold")) {
        std::fprintf(stderr, "usage: user_keyboard idle|capslock|hold [LAYOUT]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "user_keyboard: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &Registry, nullptr);
    wl_display_roundtrip(display);
    const std::string keymap = KeymapOf(argc == 3 ? argv[2] : "us");
    if (seat == nullptr || manager == nullptr || keymap.empty()) {
        std::fprintf(stderr, "user_keyboard: no seat, no virtual-keyboard protocol or no such keymap\n");
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    const int fd = memfd_create("user-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap.c_str(), keymap.size() + 1) != static_cast<ssize_t>(keymap.size() + 1)) return 1;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    close(fd);
    wl_display_roundtrip(display);

    // The masks of the usual keymaps: Shift 1, Lock 2.
    if (mode == "capslock") {
        zwp_virtual_keyboard_v1_key(keyboard, 0, KEY_CAPSLOCK, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 2, 0);
        zwp_virtual_keyboard_v1_key(keyboard, 0, KEY_CAPSLOCK, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (mode == "hold") {
        zwp_virtual_keyboard_v1_key(keyboard, 0, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_modifiers(keyboard, 1, 0, 0, 0);
        zwp_virtual_keyboard_v1_key(keyboard, 0, KEY_A, WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    // Reads the compositor's messages until a signal ends the process.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 1;
}
