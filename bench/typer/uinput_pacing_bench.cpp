// What pacing costs the uinput typer: the time to type a 60-character
// key-string (about 280 events) through the virtual keyboard, paced so
// that a reader reading every 15 ms loses nothing, and unpaced. The device
// is a stand-in that drops the events; the layout does not matter here.
#include "platform/typer/uinput/uinput_typer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace drev;

// 60 characters, a third with Shift.
const Cp1252String Sixty = "The Quick Brown Fox Jumps Over The Lazy Dog, Then Naps: 123!";

class NullDevice final : public UinputDevice {
public:
    int SetEventBit(int) override { return 0; }
    int SetKeyBit(int) override { return 0; }
    int SetMscBit(int) override { return 0; }
    int SetLedBit(int) override { return 0; }
    int Setup(const uinput_setup&) override { return 0; }
    int Create() override { return 0; }
    int Destroy() override { return 0; }
    int Write(const input_event* events, std::size_t count) override {
        benchmark::DoNotOptimize(events);
        written += count;
        return 0;
    }
    std::size_t written = 0;
};

void TypeSixty(benchmark::State& state, EventPacer::Limits pacing) {
    UinputTyper::Options options;
    options.device.settleAfterCreate = options.device.drainBeforeDestroy = std::chrono::milliseconds(0);
    options.device.pacing = pacing;
    auto device = std::make_unique<NullDevice>();
    NullDevice& counted = *device;
    std::string error;
    std::unique_ptr<UinputTyper> typer = UinputTyper::Open(std::move(device), options, error);
    if (!typer) {
        state.SkipWithError(error.c_str());
        return;
    }
    KeyStringTyper keyStrings(*typer);
    for (auto _ : state) {
        keyStrings.TypeKeyString(Sixty);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a pause between chords refills the burst
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(counted.written) / static_cast<double>(state.iterations());
}

void BM_SixtyCharactersPaced(benchmark::State& state) { TypeSixty(state, {}); }
void BM_SixtyCharactersUnpaced(benchmark::State& state) { TypeSixty(state, {1u << 30, std::chrono::microseconds(0)}); }

BENCHMARK(BM_SixtyCharactersPaced)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SixtyCharactersUnpaced)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
