#include "platform/x11/x_display.h"

#include "platform/typer/connect_deadline.h"
#include "platform/process/key_release_guard.h"
#include "engine/text/shown_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace drev {
namespace {

bool lostSaid = false;

int QuietIOError(Display*) { return 0; }  // the exit handler below says it

// A connection found dead. Another connection to the same server found dead
// while the keys are given back (or while the program already ends) only
// returns: its calls do nothing from now on.
void OnLostDisplay(Display* display, void*) {
    if (lostSaid) return;
    SayLostXDisplay(DisplayString(display));
    ReleaseAllHeldKeys();
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

void SayLostXDisplay(const std::string& displayName) {
    if (lostSaid) return;
    lostSaid = true;
    std::fprintf(stderr, "%s: lost the connection to the X display \"%s\": its X server has ended\n",
                 program_invocation_short_name, ShownText(displayName).c_str());
}

Display* OpenXDisplay(const char* displayName, std::string& error) {
    error.clear();
    const std::string name = displayName != nullptr ? displayName : "";
    const auto opened = ConnectWithin<Display*>(
        ConnectDeadline, [name] { return XOpenDisplay(name.empty() ? nullptr : name.c_str()); },
        [](Display* late) {
            if (late != nullptr) XCloseDisplay(late);
        });
    if (!opened) {
        const char* shown = displayName != nullptr ? displayName : std::getenv("DISPLAY");
        error = "the X display \"" + ShownText(shown != nullptr ? shown : "") + "\" accepts the connection but does not answer (waited " +
                std::to_string(ConnectDeadline.count()) + " s); is its X server stopped?";
        return nullptr;
    }
    if (*opened != nullptr) {
        XSetIOErrorHandler(QuietIOError);
        XSetIOErrorExitHandler(*opened, OnLostDisplay, nullptr);
    }
    return *opened;
}

}  // namespace drev
