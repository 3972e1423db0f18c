// What reading Braille through a liblouis table costs: one word of
// contracted English back-translated, and the ticks that type it, beside an
// idle poll tick (bench/engine measures the other ticks). A tick is 30 ms
// apart from the next, so anything far below 1 ms is unnoticeable.
#include "engine/chord_engine.h"
#include "bench/support/discard_world.h"
#include "platform/braille/louis_table.h"
#include "platform/port/simulated/simulated_port.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace drev;

// "children" in grade 2: ch i l d r en, six cells.
const BrailleCells Children{33, 10, 7, 25, 23, 34};

const LouisTable& Ueb2() {
    static const auto opened = LouisTable::Open("en-ueb-g2.ctb");
    if (!opened.table) std::abort();
    return *opened.table;
}

// The word as it is typed at its end.
void BM_BackTranslateEndedWord(benchmark::State& state) {
    const LouisTable& table = Ueb2();
    for (auto _ : state) benchmark::DoNotOptimize(table.BackTranslate(Children, true));
}
BENCHMARK(BM_BackTranslateEndedWord);

// The preview of the word while it is typed, after its last cell.
void BM_BackTranslatePendingWord(benchmark::State& state) {
    const LouisTable& table = Ueb2();
    for (auto _ : state) benchmark::DoNotOptimize(table.BackTranslate(Children, false));
}
BENCHMARK(BM_BackTranslatePendingWord);

struct Bench {
    Bench() : engine({port, discard, discard, discard}) {
        engine.SetEngineStartState();
        engine.IndicatorLoadSteps();
        engine.BuildChordTables();
        engine.UseBrailleTable(&Ueb2());
        Chord(47);  // Ctrl chord (ABCDF), then all six: Braille mode
        Chord(63);
    }
    // One chord: a tick with its keys down, then the release tick that reads it.
    void Chord(int code) {
        for (int key = 1; key <= 6; ++key) port.SetSwitch(key, (code >> (key - 1) & 1) != 0);
        engine.PollTick();
        port.OpenAllSwitches();
        engine.PollTick();
    }
    SimulatedKeyboardPort port;
    bench::Discard discard;
    ChordEngine engine;
};

// The whole word through the engine: six cells, twelve ticks, each
// release tick reading the word so far, then the space bar ending it.
void BM_TicksOfOneContractedWord(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        for (const std::uint8_t cell : Children) b.Chord(cell);
        b.engine.PressBrailleKey(BrailleKey::Space);  // the space ends the word
    }
    state.counters["typed_per_word"] =
        benchmark::Counter(static_cast<double>(b.discard.typed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TicksOfOneContractedWord);

void BM_PollTickIdleInBrailleMode(benchmark::State& state) {
    Bench b;
    for (auto _ : state) b.engine.PollTick();
}
BENCHMARK(BM_PollTickIdleInBrailleMode);

}  // namespace

BENCHMARK_MAIN();
