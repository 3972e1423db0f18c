// No key is ever left down in another application.
//
// Every typing backend that presses keys is a KeyHolder: it remembers what
// it holds and lets go of it in ReleaseHeldKeys. So are the real parallel
// ports, whose key lines go to rest there. It registers itself with a
// HeldKeysRegistration and performs each key-string through PerformGuarded:
//
//  - A key-string always ends with nothing down (the reader pairs every
//    press with a release).
//  - An exception from the backend in the middle of a key-string releases
//    what that backend holds, then goes on up to the caller.
//  - SIGINT, SIGTERM, SIGHUP and SIGQUIT in the middle of typing are only
//    noted by the signal handler. At the next point between two key events
//    every registered holder releases its keys and the process ends by the
//    same signal, so the parent still sees "killed by SIGTERM". A second
//    signal while the first is waiting ends the process at once.
//  - The same signals outside typing end the process at once (nothing is
//    held then), unless the program has called EnableTerminationNotifier()
//    and watches that pipe from its event loop; it then ends in its own
//    time and calls CheckForTermination() last. TerminationWatcher
//    (termination_watcher.h) does this for a Qt program.
//  - exit() and an uncaught exception (std::terminate) release too.
//
// ReleaseHeldKeys always runs in normal program context, never inside the
// signal handler, so it may use any library (Xlib, stdio...). The handler
// itself only stores the signal number and writes one byte to a pipe.
//
// Everything here is meant for the one thread that types.
#pragma once

#include "engine/text/keystring.h"

#include <functional>

namespace drev {

class KeyHolder {
public:
    // Lets go of every key this holder has down and gives back anything it
    // borrowed for typing. Must be safe to call again and at any time.
    virtual void ReleaseHeldKeys() noexcept = 0;

protected:
    ~KeyHolder() = default;
};

// Registers a holder for the lifetime of this object. The first
// registration installs the signal handlers, the atexit hook and the
// terminate hook; they stay for the life of the process.
class HeldKeysRegistration {
public:
    explicit HeldKeysRegistration(KeyHolder& holder);
    ~HeldKeysRegistration();
    HeldKeysRegistration(const HeldKeysRegistration&) = delete;
    HeldKeysRegistration& operator=(const HeldKeysRegistration&) = delete;

private:
    KeyHolder& holder_;
};

// While one of these is alive, a termination signal waits for the next
// CheckForTermination() or for the end of the scope. Scopes nest. A program
// wraps in one anything that must not be cut short, such as giving a
// borrowed keymap back.
class DeferTermination {
public:
    DeferTermination();
    ~DeferTermination();
    DeferTermination(const DeferTermination&) = delete;
    DeferTermination& operator=(const DeferTermination&) = delete;
};

// Call only where no key event is half sent. If a termination signal has
// arrived, releases every holder's keys and ends the process by that signal.
void CheckForTermination();

// Every registered holder's ReleaseHeldKeys, last registered first.
void ReleaseAllHeldKeys() noexcept;

// For a program with an event loop: from now on a termination signal
// outside typing does not end the process at once but makes this pipe
// readable; the loop then calls CheckForTermination(). Returns the
// descriptor to watch, or -1 if the pipe could not be made.
int EnableTerminationNotifier();

// Performs `actions` one by one through `perform`, with a termination
// check between every two actions, and releases `holder` if `perform`
// throws.
void PerformGuarded(KeyHolder& holder, const KeyActions& actions,
                    const std::function<void(const KeyAction&)>& perform);

}  // namespace drev
