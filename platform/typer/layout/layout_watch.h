// The session's layout changing while a typer runs: the user switches to
// the second layout of "de,us", and the next key-string must be typed for
// it. Each desktop tells of it its own way (desktop_layout_watch.h: KDE
// Plasma's org.kde.keyboard, GNOME's input sources; a Wayland compositor's
// keymap: compositor_keyboard.h).
#pragma once

#include <optional>

namespace drev {

struct SessionKeyboard;

class LayoutWatch {
public:
    virtual ~LayoutWatch() = default;
    // Without waiting: the keyboard in effect now, when it differs from
    // `current`; nullopt when nothing changed (or nothing can be told).
    virtual std::optional<SessionKeyboard> Changed(const SessionKeyboard& current) = 0;
};

}  // namespace drev
