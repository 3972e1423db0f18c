// A round trip through GNOME Shell's main loop, for the uinput typer's
// pacing where the Shell hands the keys to IBus (uinput_keyboard.h).
//
// The Shell takes each key from Mutter's input thread, asks IBus about it
// and hands it on when IBus answers, all on its main loop, which also
// answers its bus calls; a modifier's change takes effect at once, in the
// input thread. A call to the Shell returns only once that loop has run
// after the call came: when it returns, the Shell has taken the keys
// written before and handed on the answers IBus had given by then. A
// stalled loop (drawing a frame) holds the call back as long as the keys.
#pragma once

#include <functional>

namespace drev {

// The round trip (a call of its own, at most a second), or an empty
// function when GNOME Shell is not on the session bus.
std::function<void()> GnomeShellRoundTrip();

}  // namespace drev
