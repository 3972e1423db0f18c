#include "platform/port/time_limited_call.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace drev {

namespace {

constexpr int LimitSignal = SIGALRM;

// Tells our timer's signal from any other SIGALRM (alarm(), kill, another
// timer of the program's).
int limitMarker;
volatile std::sig_atomic_t limitReached = 0;

extern "C" void OnLimitSignal(int, siginfo_t* info, void*) {
    if (info->si_code == SI_TIMER && info->si_value.sival_ptr == &limitMarker) limitReached = 1;
}

class ThreadTimer {
public:
    explicit ThreadTimer(std::chrono::milliseconds limit) {
        sigevent toThisThread{};
        toThisThread.sigev_notify = SIGEV_THREAD_ID;
        toThisThread.sigev_signo = LimitSignal;
        toThisThread.sigev_value.sival_ptr = &limitMarker;
        toThisThread._sigev_un._tid = gettid();  // sigev_notify_thread_id, which glibc 2.36 lacks
        if (timer_create(CLOCK_MONOTONIC, &toThisThread, &timer_) != 0) {
            error_ = errno;
            return;
        }
        created_ = true;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
        itimerspec once{};
        once.it_value.tv_sec = seconds.count();
        once.it_value.tv_nsec = std::chrono::nanoseconds(limit - seconds).count();
        if (limit <= std::chrono::milliseconds::zero()) once.it_value = {0, 1};  // 0 would disarm it
        if (timer_settime(timer_, 0, &once, nullptr) != 0) error_ = errno;
    }
    ~ThreadTimer() {
        if (created_) timer_delete(timer_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    int Error() const { return error_; }

private:
    timer_t timer_{};
    bool created_ = false;
    int error_ = 0;  // errno of a timer that could not be made or set
};

}  // namespace

int CallWithTimeLimit(std::chrono::milliseconds limit, const std::function<int()>& call) {
    struct sigaction onLimit {}, previousAction {};
    onLimit.sa_sigaction = OnLimitSignal;
    onLimit.sa_flags = SA_SIGINFO;  // no SA_RESTART: the blocking call returns EINTR
    sigemptyset(&onLimit.sa_mask);
    sigaction(LimitSignal, &onLimit, &previousAction);
    sigset_t limitOnly, previousMask;
    sigemptyset(&limitOnly);
    sigaddset(&limitOnly, LimitSignal);
    pthread_sigmask(SIG_UNBLOCK, &limitOnly, &previousMask);
    limitReached = 0;

    int result;
    {
        ThreadTimer timer(limit);
        result = timer.Error() != 0 ? -timer.Error() : call();
    }  // the timer is gone before the handler is, so its signal meets ours

    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(LimitSignal, &previousAction, nullptr);
    if (result == -EINTR && limitReached) return -ETIMEDOUT;
    return result;
}

}  // namespace drev
