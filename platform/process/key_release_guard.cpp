#include "platform/process/key_release_guard.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace drev {
namespace {

constexpr std::array<int, 4> TerminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the signal handler, so plain flags of the one type it may touch.
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t deferDepth = 0;
volatile std::sig_atomic_t notifierWriteFd = -1;

// Never destroyed: the atexit hook still needs it after static destruction
// has begun.
std::vector<KeyHolder*>& Holders() {
    static auto* holders = new std::vector<KeyHolder*>;
    return *holders;
}

std::terminate_handler previousTerminate = nullptr;

void EndProcessNow(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);  // delivered as soon as the handler returns
}

extern "C" void OnTerminationSignal(int signal) {
    // Nothing is held outside typing; a second signal means "stop waiting".
    if (pendingSignal != 0 || (deferDepth == 0 && notifierWriteFd < 0)) {
        EndProcessNow(signal);
        return;
    }
    pendingSignal = signal;
    if (deferDepth == 0) {
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(notifierWriteFd, &byte, 1);
        errno = savedErrno;
    }
}

[[noreturn]] void EndBySignal(int signal) {
    ReleaseAllHeldKeys();
    std::fflush(nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);  // only if the signal could not end the process
}

void ReleaseAtExit() { ReleaseAllHeldKeys(); }

void ReleaseOnTerminate() {
    ReleaseAllHeldKeys();
    if (previousTerminate) previousTerminate();
    std::abort();
}

void InstallHooksOnce() {
    static const bool installed = [] {
        for (int signal : TerminationSignals) {
            struct sigaction current {};
            sigaction(signal, nullptr, &current);
            // Keep a signal the parent told us to ignore (nohup) ignored, and
            // leave a handler the program set up itself alone.
            if (current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = OnTerminationSignal;
            sigemptyset(&action.sa_mask);
            for (int other : TerminationSignals) sigaddset(&action.sa_mask, other);
            action.sa_flags = SA_RESTART;
            sigaction(signal, &action, nullptr);
        }
        std::atexit(ReleaseAtExit);
        previousTerminate = std::set_terminate(ReleaseOnTerminate);
        return true;
    }();
    (void)installed;
}

}  // namespace

HeldKeysRegistration::HeldKeysRegistration(KeyHolder& holder) : holder_(holder) {
    InstallHooksOnce();
    Holders().push_back(&holder_);
}

HeldKeysRegistration::~HeldKeysRegistration() {
    auto& holders = Holders();
    holders.erase(std::remove(holders.begin(), holders.end(), &holder_), holders.end());
}

DeferTermination::DeferTermination() { deferDepth = deferDepth + 1; }

DeferTermination::~DeferTermination() {
    deferDepth = deferDepth - 1;
    if (deferDepth == 0) CheckForTermination();
}

void CheckForTermination() {
    if (const int signal = pendingSignal; signal != 0) EndBySignal(signal);
}

void ReleaseAllHeldKeys() noexcept {
    const std::vector<KeyHolder*> holders = Holders();  // a holder may unregister
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) (*it)->ReleaseHeldKeys();
}

int EnableTerminationNotifier() {
    static int readFd = -1;
    if (readFd >= 0) return readFd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    readFd = fds[0];
    notifierWriteFd = fds[1];
    InstallHooksOnce();
    return readFd;
}

void PerformGuarded(KeyHolder& holder, const KeyActions& actions,
                    const std::function<void(const KeyAction&)>& perform) {
    DeferTermination defer;
    try {
        for (const KeyAction& action : actions) {
            CheckForTermination();
            perform(action);
        }
    } catch (...) {
        holder.ReleaseHeldKeys();
        throw;
    }
}

}  // namespace drev
