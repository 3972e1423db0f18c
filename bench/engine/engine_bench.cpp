// The chord engine's own cost per poll tick, through the simulated keyboard
// wiring. On real hardware the tick's 24 port accesses take about 24 us; the
// engine's share should vanish beside that (goal: under 1 us).
#include "engine/chord_engine.h"
#include "bench/support/discard_world.h"
#include "platform/port/simulated/simulated_port.h"

#include <benchmark/benchmark.h>

namespace {

using namespace drev;

using bench::Discard;

// Key-strings typed per tick, to show that the ticks measured did type.
void ReportTyped(benchmark::State& state, const Discard& discard, long long ticks) {
    state.counters["typed_per_tick"] = static_cast<double>(discard.typed) / static_cast<double>(ticks);
}

struct Bench {
    Bench() : engine({port, discard, discard, discard}) {
        engine.SetEngineStartState();
        engine.IndicatorLoadSteps();
        engine.BuildChordTables();
    }
    SimulatedKeyboardPort port;
    Discard discard;
    ChordEngine engine;
};

// No key down: scan, find nothing, end the tick.
void BM_PollTickIdle(benchmark::State& state) {
    Bench b;
    for (auto _ : state) b.engine.PollTick();
    ReportTyped(state, b.discard, state.iterations());
}
BENCHMARK(BM_PollTickIdle);

// A held chord past its 16th tick: every tick scans, interprets the chord,
// types it and prints the status line.
void BM_PollTickRepeatTypesChord(benchmark::State& state) {
    Bench b;
    b.port.SetSwitch(1, true);  // A
    b.port.SetSwitch(4, true);  // D: the chord AD types "{UP}"
    for (int i = 0; i < 16; ++i) b.engine.PollTick();
    b.discard.typed = 0;
    for (auto _ : state) b.engine.PollTick();
    ReportTyped(state, b.discard, state.iterations());
}
BENCHMARK(BM_PollTickRepeatTypesChord);

// A letter chord pressed for one tick and typed in the release tick: two
// ticks per iteration (the time shown is for both), the second of which
// interprets and types.
void BM_PollTickPressThenReleaseTypes(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.port.SetSwitch(5, true);  // E: types "e"
        b.engine.PollTick();
        b.port.SetSwitch(5, false);
        b.engine.PollTick();
    }
    ReportTyped(state, b.discard, state.iterations() * 2);
}
BENCHMARK(BM_PollTickPressThenReleaseTypes);

}  // namespace

BENCHMARK_MAIN();
