// The input-device sources' own cost, with the kernel calls behind the seam:
//  - pass-through: from a keyboard's frame being read to its events being
//    written to the virtual keyboard, once with calls that do nothing and
//    once with real read(2) and write(2) on pipes standing in for the event
//    device and /dev/uinput;
//  - a chord key's frame, which closes a switch instead;
//  - poll ticks of the engine whose switches the source closes, to set
//    beside the simulated keyboard's and the ppdev backend's ticks.
#include "engine/chord_engine.h"
#include "bench/support/discard_world.h"
#include "platform/source/evdev/evdev_chord_source.h"
#include "platform/port/simulated/simulated_port.h"
#include "platform/typer/uinput/uinput_device.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace drev;

constexpr const char* DevicePath = "/dev/input/event0";

input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

std::vector<input_event> KeyFrame(int code, int value) {
    return {Event(EV_MSC, MSC_SCAN, 0x70000 + code), Event(EV_KEY, code, value), Event(EV_SYN, SYN_REPORT, 0)};
}

// One PC keyboard whose next frame the benchmark sets. With `pipeFd` the
// frame is read from that descriptor with read(2).
class OneKeyboard final : public EvdevSyscalls {
public:
    explicit OneKeyboard(int pipeFd = -1) : pipeFd_(pipeFd) {}
    std::vector<input_event> next;

    static constexpr int Fd = 3;
    int Open(const std::string&) override { return pipeFd_ >= 0 ? pipeFd_ : Fd; }
    void Close(int) override {}
    EvdevDescription Describe(int, int& error) override {
        error = 0;
        EvdevDescription device(libevdev_new());
        libevdev_set_name(device.get(), "Benchmark keyboard");
        for (int code = KEY_ESC; code <= KEY_MICMUTE; ++code)
            libevdev_enable_event_code(device.get(), EV_KEY, static_cast<unsigned>(code), nullptr);
        return device;
    }
    int KeysDown(int, KeyBits& down) override {
        down.reset();
        return 0;
    }
    int Write(int, const input_event*, int) override { return 0; }
    int Grab(int, bool) override { return 0; }
    int NextEvent(libevdev*, unsigned, input_event& event) override {
        if (pipeFd_ >= 0 && next.empty()) {  // as libevdev reads: a batch at a time
            input_event batch[64];
            const ssize_t bytes = read(pipeFd_, batch, sizeof batch);
            if (bytes > 0) next.assign(batch, batch + static_cast<std::size_t>(bytes) / sizeof(input_event));
        }
        if (next.empty()) return -EAGAIN;
        event = next.front();
        next.erase(next.begin());
        return LIBEVDEV_READ_STATUS_SUCCESS;
    }
    std::optional<bool> MadeBySoftware(const std::string&) override { return false; }
    int Poll(pollfd*, int, int) override { return 0; }
    std::vector<std::string> ListDevices(int& error) override {
        error = 0;
        return {DevicePath};
    }
    int WatchDirectory(const std::string&) override { return -ENOSYS; }
    std::vector<std::string> ChangedNames(int) override { return {}; }

private:
    int pipeFd_;
};

// The virtual keyboard: throws the events away, or writes them to a pipe.
class VirtualKeyboard {
public:
    explicit VirtualKeyboard(int pipeFd = -1) : pipeFd_(pipeFd) {}
    int Write(const input_event* events, std::size_t count) {
        written += static_cast<long long>(count);
        if (pipeFd_ >= 0) return WriteEvents(pipeFd_, events, count);
        benchmark::DoNotOptimize(events);
        return 0;
    }
    long long written = 0;

private:
    int pipeFd_;
};

struct NoEvents final : SourceEvents {
    void WatchFd(int) override {}
    void UnwatchFd(int) override {}
    void ChordModeChanged(bool) override {}
    void Notice(const std::string&) override {}
    void Failed(const std::string&) override { std::abort(); }
};

using bench::Discard;

EvdevSourceSettings Keyboards() {
    EvdevSourceSettings settings;
    settings.startWait = std::chrono::milliseconds(0);
    return settings;
}

std::unique_ptr<EvdevChordSource> Started(EvdevSyscalls& syscalls, SimulatedKeyboardPort& wiring,
                                          VirtualKeyboard& uinput, SourceEvents& events) {
    std::string error;
    auto source = EvdevChordSource::Open(Keyboards(), syscalls, wiring, error);
    if (!source) std::abort();
    source->PassThrough([&uinput](const input_event* frame, std::size_t count) { return uinput.Write(frame, count); });
    source->Start(events);
    return source;
}

// A key's press and release frames, each read and routed: two frames per
// iteration. A letter is passed on (three events written per frame); a
// chord key closes and opens a switch and nothing is written.
void BM_KeyFrames(benchmark::State& state, int code) {
    OneKeyboard syscalls;
    VirtualKeyboard uinput;
    SimulatedKeyboardPort wiring;
    NoEvents events;
    auto source = Started(syscalls, wiring, uinput, events);
    const auto press = KeyFrame(code, 1);
    const auto release = KeyFrame(code, 0);
    for (auto _ : state) {
        syscalls.next = press;
        source->Service(OneKeyboard::Fd);
        syscalls.next = release;
        source->Service(OneKeyboard::Fd);
    }
    state.counters["events_written_per_frame"] =
        static_cast<double>(uinput.written) / static_cast<double>(state.iterations() * 2);
}
BENCHMARK_CAPTURE(BM_KeyFrames, PassThroughLetter, KEY_A);
BENCHMARK_CAPTURE(BM_KeyFrames, ChordKey, KEY_F);

// The same through real system calls: the frame is written into a pipe
// (where the kernel would queue it), read by the source with read(2) and
// passed on with write(2) into a second pipe, which is emptied.
void BM_PassThroughLetterFramesThroughPipes(benchmark::State& state) {
    int device[2], virtualKeyboard[2];
    if (pipe2(device, O_NONBLOCK | O_CLOEXEC) != 0 || pipe2(virtualKeyboard, O_NONBLOCK | O_CLOEXEC) != 0)
        std::abort();
    OneKeyboard syscalls(device[0]);
    VirtualKeyboard uinput(virtualKeyboard[1]);
    SimulatedKeyboardPort wiring;
    NoEvents events;
    auto source = Started(syscalls, wiring, uinput, events);
    const std::array frames{KeyFrame(KEY_A, 1), KeyFrame(KEY_A, 0)};
    std::array<input_event, 8> drained;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            WriteEvents(device[1], frame.data(), frame.size());
            source->Service(device[0]);
            benchmark::DoNotOptimize(read(virtualKeyboard[0], drained.data(), sizeof drained));
        }
    }
    state.counters["events_written_per_frame"] =
        static_cast<double>(uinput.written) / static_cast<double>(state.iterations() * 2);
    for (int fd : {device[0], device[1], virtualKeyboard[0], virtualKeyboard[1]}) close(fd);
}
BENCHMARK(BM_PassThroughLetterFramesThroughPipes);

struct EngineWithSource {
    EngineWithSource() : engine({port, discard, discard, discard}) {
        source = Started(syscalls, port, uinput, events);
        engine.SetEngineStartState();
        engine.IndicatorLoadSteps();
        engine.BuildChordTables();
    }
    OneKeyboard syscalls;
    VirtualKeyboard uinput;
    SimulatedKeyboardPort port;
    NoEvents events;
    Discard discard;
    ChordEngine engine;
    std::unique_ptr<EvdevChordSource> source;
};

// No key down: the source does nothing between its events, so a tick is
// the engine's scan of the wiring alone.
void BM_PollTickIdleWithKeyboardSource(benchmark::State& state) {
    EngineWithSource b;
    for (auto _ : state) b.engine.PollTick();
}
BENCHMARK(BM_PollTickIdleWithKeyboardSource);

// The chord E from the keyboard: K pressed (a frame read, a switch closed),
// a tick, K released, the tick that types "e": two frames and two ticks per
// iteration.
void BM_PollTickPressThenReleaseTypesWithKeyboardSource(benchmark::State& state) {
    EngineWithSource b;
    const auto press = KeyFrame(KEY_K, 1);
    const auto release = KeyFrame(KEY_K, 0);
    for (auto _ : state) {
        b.syscalls.next = press;
        b.source->Service(OneKeyboard::Fd);
        b.engine.PollTick();
        b.syscalls.next = release;
        b.source->Service(OneKeyboard::Fd);
        b.engine.PollTick();
    }
    state.counters["typed_per_tick"] =
        static_cast<double>(b.discard.typed) / static_cast<double>(state.iterations() * 2);
}
BENCHMARK(BM_PollTickPressThenReleaseTypesWithKeyboardSource);

}  // namespace

BENCHMARK_MAIN();
