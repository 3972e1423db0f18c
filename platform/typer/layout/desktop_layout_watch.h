// Who tells the typer of a switch of layout in GNOME and KDE Plasma.
//
// KDE Plasma: org.kde.keyboard on the session bus (KWin's, or kded's on
// X11) says layoutChanged(index) at each switch; the signals are kept on
// a main context of the watch's own and read, without waiting, before each
// key-string. GNOME: the input sources' mru-sources, its current source
// first, read again before each key-string (dconf keeps it in shared
// memory: no bus call); GNOME writes it only once IBus runs.
#pragma once

#include "platform/typer/layout/layout_watch.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace drev {

// nullptr when the session bus or GNOME's schema is not there.
std::shared_ptr<LayoutWatch> WatchGnomeInputSources();
std::shared_ptr<LayoutWatch> WatchKdeLayouts();

// org.kde.keyboard's getLayout, waiting at most `timeoutMs`.
std::optional<std::size_t> AskKdeCurrentLayout(int timeoutMs);

}  // namespace drev
