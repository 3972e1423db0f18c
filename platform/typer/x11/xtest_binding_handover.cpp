#include "platform/typer/x11/xtest_binding_handover.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace drev {
namespace {

// Every descriptor but the standard ones and `keep`: a copy of a grabbed
// input device, or of a pipe that someone reads until its end, would stay
// open as long as the restorer runs.
void CloseInherited(int keep) {
    if (keep > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
}

}  // namespace

bool ContinueInRestorer(int connection, const std::function<void()>& restore) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child > 0) return true;
    // The restorer: no handler of its parent's may act in it, and the
    // terminal or pipe its parent wrote to sees its end with the parent.
    CloseInherited(connection);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the parent blocks them while it ends
    if (const int devNull = open("/dev/null", O_RDWR); devNull >= 0) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(devNull, fd);
        if (devNull > STDERR_FILENO) close(devNull);
    }
    setsid();  // a Ctrl+C meant for the terminal's next command is not ours
    restore();
    _exit(0);
}

}  // namespace drev
