// A chord engine started as the program starts it, on a given port, with
// the key-strings it types collected.
#pragma once

#include "engine/chord_engine.h"

#include <string>
#include <vector>

namespace drev::testing {

struct QuietWorld : KeyTyper, StatusStrips, Beeper {
    std::vector<Cp1252String> typed;
    void TypeKeyString(const Cp1252String& keyString) override { typed.push_back(keyString); }
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override {}
};

struct StartedEngine {
    explicit StartedEngine(Port& port) : engine({port, world, world, world}) {
        engine.SetEngineStartState();
        engine.IndicatorLoadSteps();
        engine.BuildChordTables();
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) engine.PollTick();
    }
    QuietWorld world;
    ChordEngine engine;
};

}  // namespace drev::testing
