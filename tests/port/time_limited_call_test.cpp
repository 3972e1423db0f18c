// The time limit on the port claim, for real: a read of a pipe that nobody
// writes to stands in for PPCLAIM on a port another program holds.
#include "platform/port/time_limited_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace drev {
namespace {

using namespace std::chrono_literals;

constexpr auto ShortLimit = 50ms;
constexpr auto LongLimit = 60s;  // never reached while the test works
constexpr auto Watchdog = 30s;   // ends a wait that nothing else ended, so a fault fails and never hangs

// A read that blocks until something ends it, with a watchdog that writes a
// byte after Watchdog: a result of 1 means nothing cut the read short.
class BlockingRead {
public:
    BlockingRead() {
        if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!finished_.wait_for(lock, Watchdog, [this] { return done_; }))
                [[maybe_unused]] auto written = write(fds_[1], "x", 1);
        });
    }
    ~BlockingRead() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        watchdog_.join();
        close(fds_[0]);
        close(fds_[1]);
    }
    int operator()() const {
        char byte;
        const ssize_t got = read(fds_[0], &byte, 1);
        return got < 0 ? -errno : static_cast<int>(got);
    }

private:
    int fds_[2]{};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watchdog_;
};

void Count(int) {}

// A handler of the program's own, for the signal the limit uses and for
// others that a test sends.
void InstallHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

int PosixTimerCount() {
    std::ifstream timers("/proc/self/timers");
    std::string line;
    int count = 0;
    while (std::getline(timers, line)) count += line.starts_with("ID:");
    return count;
}

TEST(CallWithTimeLimitTest, CutsABlockingCallShortAtTheLimit) {
    BlockingRead blocking;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CallWithTimeLimit(ShortLimit, std::cref(blocking)), -ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, ShortLimit);
}

TEST(CallWithTimeLimitTest, ACallThatEndsInTimeKeepsItsResultAndLeavesNoTimer) {
    const int timersBefore = PosixTimerCount();
    for (int result : {0, 42, -EIO, -EINTR})
        EXPECT_EQ(CallWithTimeLimit(LongLimit, [result] { return result; }), result);
    EXPECT_EQ(PosixTimerCount(), timersBefore);
}

TEST(CallWithTimeLimitTest, AnotherSignalIsReportedAsAnInterruption) {
    for (int signal : {SIGUSR1, SIGALRM}) {  // SIGALRM as from alarm() or kill
        InstallHandler(signal, Count);
        BlockingRead blocking;
        std::atomic<bool> returned = false;
        const pthread_t caller = pthread_self();
        std::thread sender([&] {
            // Again and again, since the first may come before the read blocks.
            while (!returned) {
                pthread_kill(caller, signal);
                std::this_thread::sleep_for(5ms);
            }
        });
        EXPECT_EQ(CallWithTimeLimit(LongLimit, std::cref(blocking)), -EINTR) << strsignal(signal);
        returned = true;
        sender.join();
        InstallHandler(signal, SIG_DFL);
    }
}

TEST(CallWithTimeLimitTest, TheLimitReachesTheCallingThreadNotTheMainOne) {
    BlockingRead blocking;
    int result = 0;
    std::thread caller([&] { result = CallWithTimeLimit(ShortLimit, std::cref(blocking)); });
    caller.join();  // the main thread waits here, open to signals
    EXPECT_EQ(result, -ETIMEDOUT);
}

TEST(CallWithTimeLimitTest, WorksWhileTheCallerBlocksTheSignalAndKeepsItBlocked) {
    sigset_t alarmOnly, mask;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
    BlockingRead blocking;
    EXPECT_EQ(CallWithTimeLimit(ShortLimit, std::cref(blocking)), -ETIMEDOUT);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_TRUE(sigismember(&mask, SIGALRM));
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
}

TEST(CallWithTimeLimitTest, LeavesTheProgramsOwnAlarmHandlerAndTimerRunning) {
    InstallHandler(SIGALRM, Count);
    itimerval programTimer{};
    programTimer.it_value.tv_sec = 100;
    setitimer(ITIMER_REAL, &programTimer, nullptr);

    BlockingRead blocking;
    EXPECT_EQ(CallWithTimeLimit(ShortLimit, std::cref(blocking)), -ETIMEDOUT);

    itimerval left{};
    getitimer(ITIMER_REAL, &left);
    const auto remaining = std::chrono::seconds(left.it_value.tv_sec) +
                           std::chrono::microseconds(left.it_value.tv_usec);
    EXPECT_LE(remaining, 100s - ShortLimit);  // the time that passed is not given back
    EXPECT_GT(remaining, 50s);
    EXPECT_EQ(HandlerOf(SIGALRM), &Count);

    programTimer = {};
    setitimer(ITIMER_REAL, &programTimer, nullptr);
    InstallHandler(SIGALRM, SIG_DFL);
}

}  // namespace
}  // namespace drev
