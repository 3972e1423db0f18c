/*
 * Runs one round of libwayland's prepare, flush, poll, read and dispatch, with `waitMs` bounding
 * the poll.
 */
#include "platform/typer/wayland/wayland_events.h"

#include <wayland-client.h>

#include <poll.h>

namespace drev {

bool DispatchWaylandEvents(wl_display* display, int waitMs) noexcept {
    // Preparing fails while events are still queued, so those are handled first.
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    wl_display_flush(display);  // a full buffer is left for the next call
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&readable, 1, waitMs) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        // After a timeout or failed poll, the prepared read must still be ended.
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

}  // namespace drev
