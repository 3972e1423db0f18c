// Types one key-string (UTF-8) into DISPLAY with the xtest backend, says
// "typed" on standard output and idles like an event loop, bindings still
// lent, until a termination signal. Lets a test check what the signal
// leaves behind.
#include "cp1252.h"
#include "key_release_guard.h"
#include "keystring.h"
#include "xtest_typer.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xtest_hold_helper DISPLAY KEYSTRING\n");
        return 2;
    }
    std::string error;
    auto typer = drev::XTestTyper::Open(argv[1], error, {std::chrono::hours(1)});
    if (!typer) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto keyString = drev::Utf8ToCp1252(argv[2]);
    if (!keyString) return 2;
    typer->Perform(drev::ReadKeyString(*keyString).actions);
    std::printf("typed\n");
    std::fflush(stdout);
    for (;;) {
        pause();  // returns once a signal has been handled
        drev::CheckForTermination();
    }
}
