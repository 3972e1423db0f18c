// The keyboard layout a Wayland compositor decodes key codes with, as it
// tells its clients: the keymap of the seat's keyboard (wl_keyboard's
// keymap event, sent to every client and again whenever it changes) and
// the group in effect (its modifiers event, sent only to the client with
// the keyboard focus, so a program without a window sees the group only
// when a keymap arrives with one).
//
// wlroots compositors (sway, Hyprland, river, Wayfire) keep the layout in
// their own settings, which no other place names; the keymap they send is
// exact. The uinput typer reads it here, and follows its changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace drev {

class CompositorKeyboard {
public:
    // Connects to the compositor of WAYLAND_DISPLAY and waits (at most two
    // seconds) for the seat's keymap. nullptr when there is no Wayland
    // display, no seat with a keyboard, or no keymap: the caller falls back
    // to the layout settings.
    static std::unique_ptr<CompositorKeyboard> Connect();
    ~CompositorKeyboard();
    CompositorKeyboard(const CompositorKeyboard&) = delete;
    CompositorKeyboard& operator=(const CompositorKeyboard&) = delete;

    // Reads what the compositor has sent meanwhile, without waiting. True
    // when the keymap or the group changed since the last call.
    bool Poll();

    // The keymap in the xkb_v1 text format, and the group in effect.
    const std::string& KeymapText() const;
    std::uint32_t Group() const;

    struct Connection;

private:
    explicit CompositorKeyboard(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace drev
