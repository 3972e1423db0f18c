#include "stop_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace drev {
namespace {

constexpr std::array<int, 3> StopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

volatile std::sig_atomic_t pendingStop = 0;
volatile std::sig_atomic_t stopWriteFd = -1;

extern "C" void OnStopSignal(int signal) {
    pendingStop = signal;
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(stopWriteFd, &byte, 1);
    errno = savedErrno;
}

void InstallHandlers() {
    for (int signal : StopSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_DFL) continue;  // ignored on purpose, or the program's own
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

// Stops the process by the signal's own default action; returns once it
// is continued.
void StopBy(int signal) {
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal, &stop, &ours);
    raise(signal);  // stopped here until SIGCONT (the kernel drops it in an orphaned process group)
    sigaction(signal, &ours, nullptr);
}

}  // namespace

int EnableStopNotifier() {
    static int readFd = -1;
    if (readFd >= 0) return readFd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    readFd = fds[0];
    stopWriteFd = fds[1];
    InstallHandlers();
    return readFd;
}

void StopForPendingSignal(const std::function<void()>& giveBack, const std::function<void()>& takeAgain) {
    char bytes[16];
    while (read(EnableStopNotifier(), bytes, sizeof bytes) > 0) {
    }
    const int signal = pendingStop;
    if (signal == 0) return;
    pendingStop = 0;
    if (giveBack) giveBack();
    StopBy(signal);
    if (takeAgain) takeAgain();
}

}  // namespace drev
