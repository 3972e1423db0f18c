// The program's connections to an X server (the XTest typer's, the
// keyboard:x11 source's), opened and watched alike:
//  - the connect and the server's first answer get ConnectDeadline;
//  - the X server ending under the program is one line naming the display
//    instead of Xlib's text, every key still held elsewhere is released
//    (a uinput typer's), and the program ends with status 1.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace drev {

// The display, or nullptr and, when the server did not answer in time, why
// (error is empty when there is no server to connect to at all: the caller
// says that in its own words).
Display* OpenXDisplay(const char* displayName, std::string& error);

// The line for a lost X display, said once however many connections find
// it lost; for toolkits that find it first.
void SayLostXDisplay(const std::string& displayName);

}  // namespace drev
