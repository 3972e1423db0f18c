// The engine's world for benchmarks: takes every effect and throws it away,
// counting the key-strings so that a benchmark can show it typed.
#pragma once

#include "engine/interfaces.h"

#include <benchmark/benchmark.h>

namespace drev::bench {

class Discard : public KeyTyper, public StatusStrips, public Beeper {
public:
    void TypeKeyString(const Cp1252String& keyString) override {
        benchmark::DoNotOptimize(keyString.data());
        ++typed;
    }
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String& line) override { benchmark::DoNotOptimize(line.data()); }
    void Beep() override {}
    long long typed = 0;
};

}  // namespace drev::bench
