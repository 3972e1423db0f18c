// The cost of the ppdev backend in one poll tick, with its system calls
// replaced by calls that do nothing, except the wait for the key lines to
// settle, which is the real busy-wait: what the backend adds to the 24
// calls (12 writes of the data register, 12 reads of the status register),
// and what the settling time costs, per tick and as a share of one core at
// one tick every 30 ms.
#include "engine/chord_engine.h"
#include "platform/port/ppdev/ppdev_port.h"

#include <benchmark/benchmark.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace drev;

class NoSyscalls final : public PortSyscalls {
public:
    int heldChord = 0;  // the keys whose lines pull the return line low: A = 1 ... F = 32

    int Open(const char*, int) override { return 3; }
    int Ioctl(int, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        if (request == PPWDATA) data_ = *byte;
        if (request == PPRSTATUS) *byte = (~data_ & heldChord) != 0 ? 0x77 : 0x7F;
        benchmark::DoNotOptimize(argument);
        return 0;
    }
    int Close(int) override { return 0; }
    int Fstat(int, struct stat&) override { return 0; }
    int Ioperm(unsigned long, unsigned long, int) override { return 0; }
    void Outb(unsigned char, unsigned short) override {}
    unsigned char Inb(unsigned short) override { return 0xFF; }
    void BusyWait(unsigned microseconds) override { BusyWaitMicroseconds(microseconds); }
    int ReadFile(const char*, std::string&) override { return 0; }

private:
    unsigned char data_ = 0xFF;
};

class NoPort final : public Port {
public:
    void vbOut(Int16, Int16 value) override { benchmark::DoNotOptimize(value); }
    Int16 vbInp(Int16) override { return 0xFF; }
};

struct NoWorld : KeyTyper, StatusStrips, Beeper {
    void TypeKeyString(const Cp1252String&) override {}
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override {}
};

std::unique_ptr<PpdevPort> OpenPpdev(NoSyscalls& syscalls, unsigned settleMicroseconds) {
    std::string error;
    return PpdevPort::Open(DefaultParportDevice, settleMicroseconds, syscalls, error);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processor time of one tick as a share of the 30 ms between ticks.
constexpr double TickPeriodSeconds = 0.030;

void RunPollTicks(benchmark::State& state, Port& port) {
    NoWorld world;
    ChordEngine engine({port, world, world, world});
    engine.SetEngineStartState();
    engine.BuildChordTables();
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        engine.PollTick();
        benchmark::ClobberMemory();
    }
    const double percent = (ThreadCpuSeconds() - start) / TickPeriodSeconds * 100;
    state.counters["cpu_percent_at_30ms"] =
        benchmark::Counter(percent, benchmark::Counter::kAvgIterations);
}

// The 24 port calls of a tick, made straight on the backend.
void BM_PpdevScanCalls(benchmark::State& state) {
    NoSyscalls syscalls;
    auto port = OpenPpdev(syscalls, 0);
    constexpr Int16 Patterns[] = {254, 253, 251, 247, 239, 223};
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass)
            for (Int16 pattern : Patterns) {
                port->vbOut(DataRegister, pattern);
                benchmark::DoNotOptimize(port->vbInp(StatusRegister));
            }
    }
}
BENCHMARK(BM_PpdevScanCalls);

// A whole poll tick of the engine through the ppdev backend, for a
// settling time (microseconds) and the keys held: none, A, all six...
void BM_PpdevPollTick(benchmark::State& state) {
    NoSyscalls syscalls;
    syscalls.heldChord = static_cast<int>(state.range(1));
    auto port = OpenPpdev(syscalls, static_cast<unsigned>(state.range(0)));
    RunPollTicks(state, *port);
}
BENCHMARK(BM_PpdevPollTick)
    ->ArgNames({"settle_us", "held_chord"})
    ->Args({0, 0})
    ->Args({0, 63})
    ->Args({DefaultSettleMicroseconds, 0})
    ->Args({DefaultSettleMicroseconds, 1})
    ->Args({DefaultSettleMicroseconds, 63})
    ->Args({10, 63});

// ...and through a port that does nothing, for the engine's own share.
void BM_NoPortPollTick(benchmark::State& state) {
    NoPort port;
    RunPollTicks(state, port);
}
BENCHMARK(BM_NoPortPollTick);

}  // namespace

BENCHMARK_MAIN();
