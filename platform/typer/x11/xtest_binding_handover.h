// Lets a typer end at once while its last bindings must stay a while.
//
// A client reads a key with the keymap it holds when it reads the event,
// so a typer keeps a binding for the hold time after its last use. Rather
// than wait that long before exiting, the process forks: the parent ends
// at once, and the child, a restorer that keeps nothing of its parent's
// but the X connection, waits and gives the bindings back on that same
// connection. To the server and to other typers it is the same typer, so
// nothing changes hands; the record marks it as a restorer, and the next
// typer may take its keycodes over (xtest_lent_record.h). A restorer
// killed meanwhile is cleaned up after by the next typer, as any typer is.
#pragma once

#include <functional>

namespace drev {

// Forks the restorer, which closes every descriptor but `connection`,
// runs `restore` and ends. Returns true in the parent once the child runs:
// the parent must not use the connection again. False (nothing started)
// when it cannot fork.
bool ContinueInRestorer(int connection, const std::function<void()>& restore);

}  // namespace drev
