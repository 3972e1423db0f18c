// How long a chord typed with drev-keyboard --port keyboard:x11 takes to
// arrive, on a private Xvfb with a recording client that has the focus:
// from the release of the chord's last key on the keyboard device to the
// character at the client. The chord is typed in a tick run at the
// release itself; the program's own poll ticks (reported on its standard
// error) only tell when the key has been held for a tick.
//
//   x11_keyboard_latency_bench [--chords N]
//
// Each chord (F, which types "a") is held until the program has ticked
// with it down, then, after a random part of a tick, let go, so the
// releases fall anywhere between two ticks as a user's do.
#include "bench/support/percentile.h"
#include "tests/typer/xsupport/key_recorder.h"
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;
using drev::bench::Percentile;
using drev::test::KeyRecorder;

constexpr int KeyF = 41;  // the chord key A: types "a"

// The wall-clock times of the poll ticks reported so far, in seconds.
std::vector<double> TickTimes(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<double> ticks;
    for (std::string line; std::getline(in, line);) {
        long number = 0;
        double at = 0;
        if (std::sscanf(line.c_str(), "drev-keyboard: tick %ld at %lf", &number, &at) == 2) ticks.push_back(at);
    }
    return ticks;
}

template <typename Done>
bool WaitUntil(Done done, milliseconds timeout = seconds(10)) {
    const auto deadline = steady_clock::now() + timeout;
    while (!done()) {
        if (steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(microseconds(200));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int chords = 200;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--chords") && i + 1 < argc) chords = std::max(1, std::atoi(argv[++i]));

    std::string error;
    auto server = drev::test::XvfbServer::Start(error);
    if (!server) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string display = server->DisplayName();
    drev::test::TemporaryFolder folder;
    const std::filesystem::path log = folder.Path() / "program.log";
    // Its standard error, with the tick reports, into a file.
    auto program = std::make_unique<drev::test::ChildProcess>(drev::test::Spawn(
        {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$DREV_LOG\"", DREV_KEYBOARD, "--port", "keyboard:x11"},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11",
         "DREV_REPORT_TICKS=1000000000", "DREV_LOG=" + log.string()}));
    if (!WaitUntil([&] { return !TickTimes(log).empty(); })) {
        std::fprintf(stderr, "drev-keyboard did not start\n");
        return 1;
    }
    auto recorder = KeyRecorder::Start(display, error);  // takes the focus from the program's window
    auto keyboard = drev::test::PhysicalKeyboard::Open(display, error);
    if (!recorder || !keyboard) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> partOfTick(0, 29999);  // microseconds
    std::vector<double> total;
    int lost = 0;
    for (int i = 0; i < chords; ++i) {
        recorder->Clear();
        keyboard->Press(KeyF);
        const std::size_t before = TickTimes(log).size();
        WaitUntil([&] { return TickTimes(log).size() > before; });
        std::this_thread::sleep_for(microseconds(partOfTick(random)));
        const auto released = steady_clock::now();
        keyboard->Release(KeyF);
        const auto events = recorder->WaitUntil(
            [](const KeyRecorder::Events& e) {
                for (const auto& key : e)
                    if (key.press) return true;
                return false;
            },
            seconds(2));
        auto arrived = std::find_if(events.begin(), events.end(), [](const auto& key) { return key.press; });
        if (arrived == events.end() || arrived->text != "a") {
            ++lost;
            continue;
        }
        total.push_back(duration<double, std::milli>(arrived->at - released).count());
        std::this_thread::sleep_for(milliseconds(40));  // the engine rests, the timer sleeps
    }
    program.reset();

    std::printf("keyboard:x11, %d chords (F, typing \"a\"), %d lost or wrong\n", chords, lost);
    std::printf("  release of the last key to the character at the client: median %6.2f ms, 99th percentile %6.2f ms\n",
                Percentile(total, 0.5), Percentile(total, 0.99));
    return lost == 0 ? 0 : 1;
}
