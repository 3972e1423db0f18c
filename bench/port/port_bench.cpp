// The cost of the ppdev backend in one poll tick, with its system calls
// replaced by calls that do nothing, except the wait for the key lines to
// settle, which is the real busy-wait: what the backend adds to the 24
// calls (12 writes of the data register, 12 reads of the status register),
// and what the settling time costs, per tick and as a share of one core at
// one tick every 30 ms.
#include "chord_engine.h"
#include "ppdev_port.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace drev;

class NoSyscalls final : public PortSyscalls {
public:
    int Open(const char*, int) override { return 3; }
    int Ioctl(int, unsigned long, void* argument) override {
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

// The processor time of one tick as a share of the 30 ms between ticks, in
// per cent: a rate counter over the processor time, inverted.
constexpr double TickPeriodSeconds = 0.030;
benchmark::Counter CpuPercentAtOneTickPer30ms() {
    return benchmark::Counter(TickPeriodSeconds / 100.0, benchmark::Counter::kIsRate |
                                                              benchmark::Counter::kIsIterationInvariant |
                                                              benchmark::Counter::kInvert);
}

void RunPollTicks(benchmark::State& state, Port& port) {
    NoWorld world;
    ChordEngine engine({port, world, world, world});
    engine.SetEngineStartState();
    engine.BuildChordTables();
    for (auto _ : state) {
        engine.PollTick();
        benchmark::ClobberMemory();
    }
    state.counters["cpu_%_at_30ms"] = CpuPercentAtOneTickPer30ms();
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
// settling time of 0, the default and a long one (microseconds)...
void BM_PpdevPollTick(benchmark::State& state) {
    NoSyscalls syscalls;
    auto port = OpenPpdev(syscalls, static_cast<unsigned>(state.range(0)));
    RunPollTicks(state, *port);
}
BENCHMARK(BM_PpdevPollTick)->ArgName("settle_us")->Arg(0)->Arg(DefaultSettleMicroseconds)->Arg(10);

// ...and through a port that does nothing, for the engine's own share.
void BM_NoPortPollTick(benchmark::State& state) {
    NoPort port;
    RunPollTicks(state, port);
}
BENCHMARK(BM_NoPortPollTick);

}  // namespace

BENCHMARK_MAIN();
