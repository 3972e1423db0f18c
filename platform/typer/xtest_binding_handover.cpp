#include "xtest_binding_handover.h"

#include "xtest_keymap.h"
#include "xtest_lent_record.h"
#include "xtest_spare_keys.h"

#include <csignal>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace drev {
namespace {

constexpr int HandOverTimeoutMs = 3000;

// Every descriptor but the standard ones and `keep`.
void CloseInherited(int keep) {
    if (keep > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
}

// The restorer: no handler, hook or descriptor of its parent's may act
// in it. It keeps none of them open either: a copy of the parent's X
// connection would keep that client alive at the server after the parent
// has ended, and a copy of a grabbed input device would keep it grabbed.
[[noreturn]] void Restore(const std::string& displayName, const std::vector<LentBinding>& bindings,
                          std::chrono::steady_clock::time_point restoreAt, int ready) {
    CloseInherited(ready);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the parent blocks them while it ends
    if (const int devNull = open("/dev/null", O_RDWR); devNull >= 0) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(devNull, fd);
        if (devNull > STDERR_FILENO) close(devNull);
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) _exit(1);
    {
        LentKeycodeRecord record(display);
        record.Begin();
        std::map<int, std::vector<KeySym>> keysyms;  // by keycode
        for (const LentBinding& b : bindings) {
            record.TakeOver(b.keycode, b.lower, b.upper);
            keysyms[b.keycode].insert(keysyms[b.keycode].end(), {b.lower, b.upper});
        }
        XSync(display, False);
        const char taken = 1;
        if (write(ready, &taken, 1) != 1) _exit(1);
        close(ready);
        std::this_thread::sleep_until(restoreAt);
        {
            ServerGrab grab(display);
            CoreKeymap now;
            std::vector<SpareKeyRow> empty;
            if (now.Load(display))
                for (const auto& [keycode, carried] : keysyms)
                    if (now.CarriesOnly(keycode, carried)) empty.push_back({keycode, {}});
            WriteSpareKeys(display, empty, 0);
            record.DropBindings();
        }
        record.End();
        XSync(display, False);
    }
    XCloseDisplay(display);
    _exit(0);
}

}  // namespace

bool HandOverBindings(const std::string& displayName, const std::vector<LentBinding>& bindings,
                      std::chrono::steady_clock::time_point restoreAt) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    // Started twice over, so that the restorer is nobody's child to wait for.
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        if (fork() == 0) Restore(displayName, bindings, restoreAt, ready[1]);
        _exit(0);
    }
    close(ready[1]);
    bool taken = false;
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        pollfd fd{ready[0], POLLIN, 0};
        char byte = 0;
        taken = poll(&fd, 1, HandOverTimeoutMs) == 1 && read(ready[0], &byte, 1) == 1;
    }
    close(ready[0]);
    return taken;
}

}  // namespace drev
