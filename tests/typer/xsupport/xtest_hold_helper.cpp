// Types one key-string (UTF-8) into DISPLAY with the xtest backend, says
// "typed" on standard output and idles, bindings still lent, until a
// termination signal; then ends as the program does: the typer is closed,
// and the process ends by the signal. Lets a test check what a signal
// leaves behind.
//
//   xtest_hold_helper DISPLAY KEYSTRING [--hold-modifiers]
//
// --hold-modifiers: after typing, Ctrl, Shift and Alt go down on the XTEST
// keyboard and stay down, as when the process is killed in the middle of
// a key-string.
#include "engine/text/cp1252.h"
#include "platform/process/key_release_guard.h"
#include "engine/text/keystring.h"
#include "platform/typer/x11/xtest_typer.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>

int main(int argc, char** argv) {
    const bool holdModifiers = argc == 4 && std::strcmp(argv[3], "--hold-modifiers") == 0;
    if (argc != 3 && !holdModifiers) {
        std::fprintf(stderr, "usage: xtest_hold_helper DISPLAY KEYSTRING [--hold-modifiers]\n");
        return 2;
    }
    std::string error;
    int stopRequested = drev::EnableTerminationNotifier();
    auto typer = drev::XTestTyper::Open(argv[1], error);
    if (!typer) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto keyString = drev::Utf8ToCp1252(argv[2]);
    if (!keyString) return 2;
    typer->Perform(drev::ReadKeyString(*keyString).actions);
    // The server drops what a killed process sent and it has not read yet.
    typer->WaitUntilHandled();
    if (holdModifiers) {
        Display* display = XOpenDisplay(argv[1]);
        for (const KeySym modifier : std::initializer_list<KeySym>{XK_Control_L, XK_Shift_L, XK_Alt_L})
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
        XSync(display, False);
    }
    std::printf("typed\n");
    std::fflush(stdout);
    pollfd wait = {stopRequested, POLLIN, 0};
    while (poll(&wait, 1, -1) < 0) {
    }
    typer.reset();
    drev::CheckForTermination();
    return 3;  // not reached: the signal ends the process
}
