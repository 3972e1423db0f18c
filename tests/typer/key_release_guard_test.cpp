#include "key_release_guard.h"
#include "print_typer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <functional>
#include <ostream>
#include <streambuf>
#include <utility>
#include <cstdio>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace drev {
namespace {

// A backend that holds keys the way a real one does and reports on
// standard error what it presses and what it lets go of. `during` runs in
// the middle of the first character: a signal, exit() or an exception.
class FakeBackend final : public KeyActionSink, public KeyHolder {
public:
    explicit FakeBackend(std::function<void()> during) : during_(std::move(during)) {}

    void Perform(const KeyActions& actions) override {
        PerformGuarded(*this, actions, [this](const KeyAction& action) {
            if (action.kind == KeyAction::Kind::ModifierDown) Report("press " + std::string(ModifierName(action.modifier)));
            if (action.kind == KeyAction::Kind::ModifierUp) Report("lift " + std::string(ModifierName(action.modifier)));
            if (action.kind == KeyAction::Kind::TypeChar) {
                Report(std::string("type ") + static_cast<char>(action.character));
                if (during_) std::exchange(during_, nullptr)();
            }
            held_ += action.kind == KeyAction::Kind::ModifierDown;
            held_ -= action.kind == KeyAction::Kind::ModifierUp;
        });
    }

    void ReleaseHeldKeys() noexcept override {
        if (held_ > 0) Report("released " + std::to_string(held_));
        held_ = 0;
    }

private:
    static void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

    std::function<void()> during_;
    int held_ = 0;
    HeldKeysRegistration registration_{*this};
};

void TypeWhile(std::function<void()> during) {
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
    FakeBackend backend(std::move(during));
    KeyStringTyper(backend).TypeKeyString("+(ab)c");
    std::fprintf(stderr, "finished\n");
    std::exit(0);
}

class SignalWhileTyping : public testing::TestWithParam<int> {};

// The signal waits until the key event under way is complete, then the keys
// come up and the process ends by that very signal; nothing more is typed.
TEST_P(SignalWhileTyping, ReleasesHeldKeysThenEndsByThatSignal) {
    const int signal = GetParam();
    EXPECT_EXIT(TypeWhile([signal] { std::raise(signal); }), testing::KilledBySignal(signal),
                "^press Shift\ntype a\nreleased 1\n$");
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalWhileTyping,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

TEST(KeyReleaseGuard, ExitWhileTypingReleases) {
    EXPECT_EXIT(TypeWhile([] { std::exit(3); }), testing::ExitedWithCode(3),
                "^press Shift\ntype a\nreleased 1\n$");
}

// An uncaught exception ends in std::terminate; the keys come up first.
TEST(KeyReleaseGuard, TerminateWhileTypingReleasesBeforeAbort) {
    EXPECT_EXIT(TypeWhile([] { std::terminate(); }), testing::KilledBySignal(SIGABRT),
                "^press Shift\ntype a\nreleased 1\n");
}

TEST(KeyReleaseGuard, ExceptionWhileTypingReleasesAndReachesTheCaller) {
    FakeBackend backend([] { throw std::runtime_error("device gone"); });
    testing::internal::CaptureStderr();
    EXPECT_THROW(backend.Perform(ReadKeyString("+(ab)").actions), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "press Shift\ntype a\nreleased 1\n");
}

TEST(KeyReleaseGuard, SignalOutsideTypingEndsAtOnce) {
    EXPECT_EXIT(
        {
            FakeBackend backend(nullptr);
            KeyStringTyper(backend).TypeKeyString("+a");
            std::raise(SIGTERM);
            std::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "^press Shift\ntype a\nlift Shift\n$");
}

TEST(KeyReleaseGuard, SignalTheParentIgnoredStaysIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);  // as under nohup
            TypeWhile([] { std::raise(SIGHUP); });
        },
        testing::ExitedWithCode(0), "finished\n$");
}

void WaitForTheNotifierThenEnd() {
    FakeBackend backend(nullptr);
    const int fd = EnableTerminationNotifier();
    if (fd < 0) std::exit(10);
    std::raise(SIGTERM);
    pollfd watch{};
    watch.fd = fd;
    watch.events = POLLIN;
    if (poll(&watch, 1, 1000) != 1) std::exit(11);
    std::fprintf(stderr, "loop saw it\n");
    CheckForTermination();
    std::exit(12);
}

// An event loop watches the notifier and ends the program in its own time.
TEST(KeyReleaseGuard, NotifierDefersASignalOutsideTypingToTheEventLoop) {
    EXPECT_EXIT(WaitForTheNotifierThenEnd(), testing::KilledBySignal(SIGTERM), "^loop saw it\n$");
}

// Passes everything on to standard error and sends SIGTERM to its own
// process once a given line has gone through.
class Tripwire final : public std::streambuf {
public:
    explicit Tripwire(std::string line) : trigger_(std::move(line)) {}

protected:
    int overflow(int c) override {
        const char byte = static_cast<char>(c);
        if (write(STDERR_FILENO, &byte, 1) != 1) return traits_type::eof();
        line_ += byte;
        if (byte == '\n') {
            if (line_ == trigger_) std::raise(SIGTERM);
            line_.clear();
        }
        return c;
    }

private:
    std::string trigger_;
    std::string line_;
};

// The real print backend, told to stop between two characters: the rest of
// the key-string is dropped and the modifiers come up, last pressed first.
TEST(KeyReleaseGuard, PrintBackendCutShortBySignalReleasesInReverse) {
    EXPECT_EXIT(
        {
            Tripwire tripwire("char U+0061\n");
            std::ostream out(&tripwire);
            PrintTyper typer(out);
            KeyStringTyper(typer).TypeKeyString("%(^(ab))");
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM),
        "^down Alt\ndown Ctrl\nchar U\\+0061\nup Ctrl\nup Alt\n$");
}

}  // namespace
}  // namespace drev
