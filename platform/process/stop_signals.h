// Ctrl+Z (SIGTSTP), SIGTTIN and SIGTTOU stop the program in good order
// when it has an event loop: a stopped program must not keep the chord
// keys' grabs or the input devices it took, or nobody could type, not even
// the `fg` that would continue it. The signals are blocked and watched
// through a signalfd; the loop, seeing it readable, gives back everything
// it has taken (keys held down too), then lets the signal through, which
// stops the program by its default action, so the shell sees it stopped as
// usual, and when continued (SIGCONT) takes everything again. The last
// signal decides: a SIGCONT sent after a stop signal that is still pending
// discards it (the kernel's rule), so the program does not stop, and takes
// again what it gave back.
//
// A signal the parent told us to ignore stays ignored. Without the
// descriptor (never enabled, or it could not be made) the signals stop the
// program as they always would. SIGSTOP cannot be caught: then everything
// stays taken until SIGCONT.
#pragma once

#include <functional>

namespace drev {

// Called on the main thread before any other thread is started (before
// the toolkit starts): the threads started from then on leave the stop
// signals to this one: blocked there too, none stops the program before
// everything is given back. Until EnableStopNotifier they wait.
void KeepStopSignalsForThisThread();

// From now on the stop signals make this descriptor readable instead of
// stopping the process. Returns the descriptor to watch, or -1 if it could
// not be made (then they are let through again on the calling thread).
int EnableStopNotifier();

// For the loop, when the descriptor is readable: empties it and, if the
// last signal was a stop signal, runs giveBack, stops by that signal
// unless a SIGCONT came meanwhile, and then runs takeAgain.
void StopForPendingSignal(const std::function<void()>& giveBack, const std::function<void()>& takeAgain);

}  // namespace drev
