// Ctrl+Z and the other stop signals in a Qt program with a chord-key
// source: the source and the typers give everything back, the program
// stops by the signal, and continued, the source takes its keys again.
// The program is a child process with a source that reports what it is
// asked to do on a pipe.
#include "platform/source/chord_key_source.h"
#include "platform/process/key_release_guard.h"
#include "platform/process/stop_signals.h"
#include "platform/process/stop_watcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace drev {
namespace {

void Report(int fd, const char* what) {
    [[maybe_unused]] const ssize_t written = write(fd, what, std::strlen(what));
}

class ReportingSource final : public ChordKeySource {
public:
    explicit ReportingSource(int fd) : fd_(fd) {}
    void Start(SourceEvents&) override {}
    void Service(int) override {}
    void Stop() override {}
    void Pause() override { Report(fd_, "paused\n"); }
    void Resume() override { Report(fd_, "resumed\n"); }
    std::string Where() const override { return "nowhere"; }
    bool ChordModeOn() const override { return true; }

private:
    int fd_;
};

class ReportingTyper final : public KeyHolder {
public:
    explicit ReportingTyper(int fd) : fd_(fd) {}
    void ReleaseHeldKeys() noexcept override { Report(fd_, "released\n"); }

private:
    int fd_;
    HeldKeysRegistration registration_{*this};
};

[[noreturn]] void RunProgram(int reportFd, bool ignoreTstp) {
    if (ignoreTstp) std::signal(SIGTSTP, SIG_IGN);
    KeepStopSignalsForThisThread();
    // Threads of the toolkit's own, started before the watcher, as in the
    // program: none of them may stop it.
    for (int i = 0; i < 4; ++i) std::thread([] { pause(); }).detach();
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ReportingSource source(reportFd);
    ReportingTyper typer(reportFd);
    StopWatcher watcher(
        [&] {
            source.Pause();
            ReleaseAllHeldKeys();
        },
        [&] { source.Resume(); });
    Report(reportFd, "ready\n");
    QTimer alive;  // while the loop runs
    QObject::connect(&alive, &QTimer::timeout, [reportFd] { Report(reportFd, "tick\n"); });
    alive.start(50);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(9); });
    _exit(app.exec());
}

// The child and the lines it reports.
class Program {
public:
    explicit Program(bool ignoreTstp = false) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);  // a job of its own, as a shell starts one: never an orphaned group
            close(fds[0]);
            RunProgram(fds[1], ignoreTstp);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Program() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(fd_);
    }
    // The next line reported but for the loop's ticks, "" after 10 s
    // without one.
    std::string NextLine() {
        for (;;)
            if (std::string line = AnyLine(); line != "tick") return line;
    }
    std::string AnyLine() {
        std::string line;
        char c = 0;
        pollfd readable{fd_, POLLIN, 0};
        while (poll(&readable, 1, 10000) == 1 && read(fd_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // The signal that stopped it, 0 if it ended instead.
    int WaitUntilStopped() {
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) return 0;
        return WSTOPSIG(status);
    }
    bool ContinueAndWait() {
        int status = 0;
        return kill(pid_, SIGCONT) == 0 && waitpid(pid_, &status, WCONTINUED) == pid_ && WIFCONTINUED(status);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

TEST(StopWatcher, GivesEverythingBackStopsAndTakesItAgainWhenContinued) {
    Program program;
    ASSERT_EQ(program.NextLine(), "ready");
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGTSTP}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_EQ(kill(program.pid(), signal), 0);
        EXPECT_EQ(program.NextLine(), "paused");
        EXPECT_EQ(program.NextLine(), "released") << "the typer's keys, after the source";
        EXPECT_EQ(program.WaitUntilStopped(), signal);
        ASSERT_TRUE(program.ContinueAndWait());
        EXPECT_EQ(program.NextLine(), "resumed");
    }
}

// Stop and continue in quick pairs, as a job control script or a key held
// on Ctrl+Z and fg may send them: the last signal decides. Ending with
// SIGCONT, the program runs on with everything taken again.
TEST(StopWatcher, QuickStopAndContinuePairsEndingInContinueLeaveItRunning) {
    Program program;
    ASSERT_EQ(program.NextLine(), "ready");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(kill(program.pid(), SIGTSTP), 0);
        ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
    }
    // Its loop ticks twice in a row, each pause resumed.
    int paused = 0, resumed = 0, ticksInARow = 0;
    while (ticksInARow < 2) {
        const std::string line = program.AnyLine();
        ASSERT_NE(line, "") << "no tick for 10 s: stopped after " << paused << " pauses, " << resumed << " resumes";
        if (line == "tick") {
            ticksInARow += paused == resumed ? 1 : 0;
            continue;
        }
        ticksInARow = 0;
        if (line == "paused") ++paused;
        if (line == "resumed") ++resumed;
        EXPECT_LE(resumed, paused) << "resumed without a pause";
    }
    EXPECT_EQ(paused, resumed);
}

// A stop signal the parent made the program ignore stays ignored; the
// others still stop it in good order.
TEST(StopWatcher, LeavesAnIgnoredSignalIgnored) {
    Program program(true);
    ASSERT_EQ(program.NextLine(), "ready");
    ASSERT_EQ(kill(program.pid(), SIGTSTP), 0);
    ASSERT_EQ(kill(program.pid(), SIGTTIN), 0);
    EXPECT_EQ(program.NextLine(), "paused");
    EXPECT_EQ(program.NextLine(), "released");
    EXPECT_EQ(program.WaitUntilStopped(), SIGTTIN);
    ASSERT_TRUE(program.ContinueAndWait());
    EXPECT_EQ(program.NextLine(), "resumed");
}

}  // namespace
}  // namespace drev
