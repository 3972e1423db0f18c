#include "platform/process/stop_signals.h"

#include <array>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>

namespace drev {
namespace {

constexpr std::array<int, 3> StopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t Only(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

// The stop signals left at their default action: blocked, and watched.
sigset_t watched;

}  // namespace

void KeepStopSignalsForThisThread() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : StopSignals) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int EnableStopNotifier() {
    static int fd = -2;
    if (fd != -2) return fd;
    KeepStopSignalsForThisThread();
    sigemptyset(&watched);
    for (int signal : StopSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_DFL) sigaddset(&watched, signal);
    }
    // Never read: readable while one is pending, it is taken by letting it
    // through.
    fd = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) fd = -1;
    for (int signal : StopSignals) {
        // Ignored on purpose stays ignored; without the descriptor they
        // stop the program as they always would.
        const sigset_t one = Only(signal);
        if (fd < 0 || !sigismember(&watched, signal)) pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    }
    return fd;
}

void StopForPendingSignal(const std::function<void()>& giveBack, const std::function<void()>& takeAgain) {
    // A SIGCONT sent after a stop signal discards it (the kernel's rule), so
    // a stop signal still pending is the last word.
    sigset_t pending;
    sigpending(&pending);
    int signal = 0;
    for (int stop : StopSignals)
        if (signal == 0 && sigismember(&watched, stop) && sigismember(&pending, stop)) signal = stop;
    if (signal == 0) return;
    if (giveBack) giveBack();
    // Let through, the signal stops the program by its default action,
    // here until SIGCONT; unless a SIGCONT came meanwhile and discarded it
    // (or the process group is orphaned, where the kernel drops it).
    const sigset_t one = Only(signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    pthread_sigmask(SIG_BLOCK, &one, nullptr);
    if (takeAgain) takeAgain();
}

}  // namespace drev
