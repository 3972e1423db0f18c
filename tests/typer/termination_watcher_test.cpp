#include "platform/process/key_release_guard.h"
#include "platform/process/termination_watcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace drev {
namespace {

class Holder final : public KeyHolder {
public:
    void ReleaseHeldKeys() noexcept override { std::fprintf(stderr, "released\n"); }
    HeldKeysRegistration registration{*this};
};

// SIGTERM while idle: the loop quits, the program cleans up in its own
// time, and then it still ends by the signal.
void RunLoopAndGetTerminated() {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Holder holder;
    TerminationWatcher watcher;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, [] { std::fprintf(stderr, "never quit\n"); QCoreApplication::exit(9); });
    const int status = app.exec();
    std::fprintf(stderr, "loop ended %d\n", status);
    CheckForTermination();
    std::exit(status);
}

TEST(TerminationWatcher, QuitsTheLoopThenTheProgramEndsByTheSignal) {
    EXPECT_EXIT(RunLoopAndGetTerminated(), testing::KilledBySignal(SIGTERM),
                "^loop ended 0\nreleased\n$");
}

}  // namespace
}  // namespace drev
