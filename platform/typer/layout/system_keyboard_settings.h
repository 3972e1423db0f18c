// The real places the session's keyboard layout is read from: the
// environment, files, GNOME's settings through GIO (dconf), and
// systemd-localed over the system D-Bus, the console's keymap from the
// kernel.
#pragma once

#include "platform/typer/layout/session_keyboard.h"

namespace drev {

class SystemKeyboardSettings final : public KeyboardSettings {
public:
    std::string Environment(const char* name) const override;
    std::optional<std::string> ReadFile(const std::string& path) const override;
    std::optional<GnomeInputSources> GnomeInputSettings() const override;
    // Waits at most two seconds for localed to answer.
    std::optional<LocaledKeyboard> Localed() const override;
    // Waits at most two seconds for the compositor's keymap.
    std::optional<CompositorKeymap> Compositor() const override;
    // Asks the session bus, waiting at most two seconds.
    bool IbusOnSessionBus() const override;
    // Through the program's terminal, where it is a console, else the
    // foreground console (/dev/tty0, which only root may open).
    std::optional<ConsoleKeymap> ConsoleKeys() const override;
    // A connection to the compositor's socket, or to a local X server's
    // (":N"; a display on another host, as ssh forwards it, is not this
    // machine's screen).
    bool DisplayServerAnswers() const override;
    // Asks org.kde.keyboard, waiting at most two seconds.
    std::optional<std::size_t> KdeCurrentLayout() const override;
    std::shared_ptr<LayoutWatch> WatchGnome() const override;
    std::shared_ptr<LayoutWatch> WatchKde() const override;
};

}  // namespace drev
