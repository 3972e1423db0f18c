/*
 * Maps a Backend value to a newly opened sink that the caller owns. Which system backends exist is
 * settled at build time by the DREV_TYPE_HAVE_ macros; one left out still has its case, which
 * fails with a message instead of a sink.
 */
#include "tools/drev-type/backends.h"

#include "platform/typer/print_typer.h"
#if DREV_TYPE_HAVE_XTEST
#include "platform/typer/x11/xtest_typer.h"
#endif
#if DREV_TYPE_HAVE_UINPUT
#include "platform/typer/uinput/uinput_typer.h"
#endif
#if DREV_TYPE_HAVE_WAYLAND
#include "platform/typer/wayland/wayland_typer.h"
#endif

#include <iostream>

namespace drev::type {

std::unique_ptr<KeyActionSink> OpenBackend(Backend backend, std::string& error) {
    switch (backend) {
    case Backend::Print:
        // Printing opens no device or display, so this case needs no error message.
        return std::make_unique<PrintTyper>(std::cout);
    case Backend::XTest:
#if DREV_TYPE_HAVE_XTEST
        return XTestTyper::Open(nullptr, error, {.handOverAtExit = true});
#else
        error = "this drev-type was built without the xtest backend; use --backend uinput";
        return nullptr;
#endif
    case Backend::Uinput:
#if DREV_TYPE_HAVE_UINPUT
        return UinputTyper::Open(error);
#else
        error = "this drev-type was built without the uinput backend; use --backend xtest";
        return nullptr;
#endif
    case Backend::Wayland:
#if DREV_TYPE_HAVE_WAYLAND
        return WaylandTyper::Open(error);
#else
        error = "this drev-type was built without the wayland backend; use --backend uinput";
        return nullptr;
#endif
    }
    // Each case above returns, so only a value outside the enumeration gets here.
    return nullptr;
}

}  // namespace drev::type
