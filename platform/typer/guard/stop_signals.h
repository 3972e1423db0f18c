// Ctrl+Z (SIGTSTP), SIGTTIN and SIGTTOU stop the program in good order
// when it has an event loop: a stopped program must not keep the chord
// keys' grabs or the input devices it took, or nobody could type, not even
// the `fg` that would continue it. The signal handler only notes the
// signal and writes one byte to a pipe; the loop, seeing the pipe
// readable, gives back everything it has taken (keys held down too), stops
// by the same signal, so the shell sees it stopped as usual, and when
// continued (SIGCONT) takes everything again.
//
// A signal the parent told us to ignore stays ignored. Without the pipe
// (never enabled, or it could not be made) the signals stop the program as
// they always would. SIGSTOP cannot be caught: then everything stays taken
// until SIGCONT.
#pragma once

#include <functional>

namespace drev {

// From now on the stop signals make this pipe readable instead of stopping
// the process. Returns the descriptor to watch, or -1 if the pipe could
// not be made.
int EnableStopNotifier();

// For the loop, when the descriptor is readable: empties it and, if a stop
// signal came, runs giveBack, stops by that signal, and once continued
// runs takeAgain.
void StopForPendingSignal(const std::function<void()>& giveBack, const std::function<void()>& takeAgain);

}  // namespace drev
