// Reading a Wayland connection without blocking for longer than asked:
// what the compositor keyboard and the wayland typer's virtual keyboard
// both need, since a compositor that stops answering must not hang the
// program.
#pragma once

struct wl_display;

namespace drev {

// Sends what is queued, handles what has come, and waits up to `waitMs`
// for more (0: only what is there). False when the connection has failed.
bool DispatchWaylandEvents(wl_display* display, int waitMs) noexcept;

}  // namespace drev
