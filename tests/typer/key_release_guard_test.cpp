#include "platform/process/key_release_guard.h"
#include "platform/typer/print_typer.h"
#include "platform/process/typing_failure_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <functional>
#include <ostream>
#include <streambuf>
#include <utility>
#include <vector>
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

    // Lends something all the time, as the X11 typer does with a binding;
    // `whileIdle` runs each time it is asked to give it back.
    void WhileIdle() override {
        if (whileIdle) whileIdle();
    }
    bool Lending() const override { return true; }
    std::function<void()> whileIdle;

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

// Another holder of keys beside the backend, such as a chord-key source
// that has taken the PC keyboards.
struct CountingHolder final : KeyHolder {
    void ReleaseHeldKeys() noexcept override { ++releases; }
    int releases = 0;
    HeldKeysRegistration registration{*this};
};

// A backend that fails while typing or while idle, through the guard the
// program types with: one line, every holder released, nothing more
// reaches the backend, and nothing escapes to the caller (an event loop).
TEST(TypingFailureGuard, AFailingBackendSaysOneLineReleasesEveryHolderAndIsUsedNoMore) {
    struct Case {
        const char* what;
        std::function<void()> failure;
        bool whileIdle;
        std::string why;
    };
    const Case cases[] = {
        {"a write refused while typing", [] { throw std::runtime_error("cannot write to /dev/uinput: No such device"); },
         false, "cannot write to /dev/uinput: No such device"},
        {"the compositor gone while idle",
         [] { throw std::runtime_error("the connection to the Wayland compositor was lost (Broken pipe)"); }, true,
         "the connection to the Wayland compositor was lost (Broken pipe)"},
        {"something that is no std::exception", [] { throw 42; }, false, "an unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingHolder source;
        FakeBackend backend(c.whileIdle ? nullptr : c.failure);
        if (c.whileIdle) backend.whileIdle = c.failure;
        std::vector<std::string> said;
        TypingFailureGuard guard(backend, "uinput", [&](const std::string& line) { said.push_back(line); });

        testing::internal::CaptureStderr();
        KeyStringTyper typer(guard);
        EXPECT_TRUE(guard.Lending());
        EXPECT_NO_THROW(c.whileIdle ? guard.WhileIdle() : typer.TypeKeyString("+(ab)"));
        EXPECT_NO_THROW(typer.TypeKeyString("c"));
        EXPECT_NO_THROW(guard.WhileIdle());
        const std::string backendSaw = testing::internal::GetCapturedStderr();

        EXPECT_EQ(said, std::vector<std::string>{"typing through uinput failed: " + c.why +
                                                 "; every held key is released and the program ends; start it again"});
        EXPECT_EQ(source.releases, 1);
        EXPECT_TRUE(guard.HasFailed());
        EXPECT_FALSE(guard.Lending()) << "a failed backend is asked to give nothing back";
        EXPECT_EQ(backendSaw, c.whileIdle ? "" : "press Shift\ntype a\nreleased 1\n") << "typed after the failure";
    }
}

// A key-string the backend cannot type (a character with no place) is one
// line through `notTyped`: the backend lets go of its own keys, nothing
// else is released, and the next key-string types. Without `notTyped` it
// ends the program as any failure.
TEST(TypingFailureGuard, AKeyStringNotTypedIsSaidAndTheNextOneTypes) {
    const auto notTyped = [] { throw KeyStringNotTyped("cannot type U+00BE: no spare keycode"); };
    for (const bool goesOn : {true, false}) {
        SCOPED_TRACE(goesOn ? "with notTyped" : "without notTyped");
        CountingHolder source;
        FakeBackend backend(notTyped);
        std::vector<std::string> failed, said;
        TypingFailureGuard guard(
            backend, "xtest", [&](const std::string& line) { failed.push_back(line); },
            goesOn ? TypingFailureGuard::Failed([&](const std::string& line) { said.push_back(line); })
                   : TypingFailureGuard::Failed());
        testing::internal::CaptureStderr();
        KeyStringTyper typer(guard);
        EXPECT_NO_THROW(typer.TypeKeyString("+(ab)"));
        EXPECT_NO_THROW(typer.TypeKeyString("c"));
        const std::string backendSaw = testing::internal::GetCapturedStderr();
        if (goesOn) {
            EXPECT_EQ(said, std::vector<std::string>{"typing through xtest: cannot type U+00BE: no spare keycode"});
            EXPECT_TRUE(failed.empty());
            EXPECT_EQ(source.releases, 0) << "the chord keys stay taken";
            EXPECT_FALSE(guard.HasFailed());
            EXPECT_EQ(backendSaw, "press Shift\ntype a\nreleased 1\ntype c\n");
        } else {
            EXPECT_EQ(failed.size(), 1u);
            EXPECT_TRUE(guard.HasFailed());
            EXPECT_EQ(backendSaw, "press Shift\ntype a\nreleased 1\n");
        }
    }
}

TEST(TypingFailureGuard, AWorkingBackendIsPassedThrough) {
    FakeBackend backend(nullptr);
    bool failed = false;
    TypingFailureGuard guard(backend, "xtest", [&](const std::string&) { failed = true; });
    testing::internal::CaptureStderr();
    KeyStringTyper(guard).TypeKeyString("+a");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "press Shift\ntype a\nlift Shift\n");
    EXPECT_FALSE(failed);
    EXPECT_FALSE(guard.HasFailed());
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
