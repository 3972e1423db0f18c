// Lets a typer end at once while its last bindings must stay a while.
//
// A client reads a key with the keymap it holds when it reads the event,
// so a typer keeps a binding for the hold time after its last use. Rather
// than wait that long before exiting, the typer hands its bindings to a
// short-lived process of its own: it enters them in the record as its own
// (xtest_lent_record.h), waits, and empties each keycode that still
// carries nothing but its bindings. A restorer killed meanwhile is cleaned up after by
// the next typer, as any typer is.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace drev {

// One character on a keycode; a keycode may carry several.
struct LentBinding {
    int keycode;
    KeySym lower;
    KeySym upper;
};

// Starts the restorer on its own connection to `displayName` and returns
// true once it holds the bindings; false (nothing started or taken) when it
// cannot, and the caller gives them back itself.
bool HandOverBindings(const std::string& displayName, const std::vector<LentBinding>& bindings,
                      std::chrono::steady_clock::time_point restoreAt);

}  // namespace drev
