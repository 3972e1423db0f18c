#include "engine_probe.h"

#include "cp1252.h"

namespace drev::charts {

// The keys of one chord on the wiring: a key is down while its data line is
// driven low, as the scan reads it.
struct EngineProbe::World : Port, KeyTyper, StatusStrips, Beeper {
    void vbOut(Int16 port, Int16 value) override {
        if (port == DataRegister) driven = Int16(value ^ 255);
    }
    Int16 vbInp(Int16 port) override {
        constexpr Int16 ReturnLineHigh = 8;
        if (port != StatusRegister) return 0;
        return (held & driven) != 0 ? 0 : ReturnLineHigh;
    }
    void TypeKeyString(const Cp1252String& keyString) override {
        if (!keyString.empty()) typed.push_back(Cp1252ToUtf8(keyString));
    }
    void TypeUnicodeKeyString(std::string_view utf8) override {
        if (!utf8.empty()) typed.emplace_back(utf8);
    }
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override { ++beeps; }

    Int16 held = 0;
    Int16 driven = 0;
    std::vector<std::string> typed;
    int beeps = 0;
    ChordEngine engine{{*this, *this, *this, *this}};
};

EngineProbe::EngineProbe() : world_(std::make_unique<World>()) {
    ChordEngine& engine = world_->engine;
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    engine.BuildChordTables();
}

EngineProbe::~EngineProbe() = default;

std::vector<std::string> EngineProbe::Press(int code) {
    world_->typed.clear();
    world_->held = Int16(code);
    world_->engine.PollTick();  // the keys are down
    world_->held = 0;
    world_->engine.PollTick();  // all up: the chord is acted on
    return world_->typed;
}

void EngineProbe::PressAll(std::initializer_list<int> codes) {
    for (int code : codes) Press(code);
}

ModeState EngineProbe::Mode() const {
    const ChordEngine& e = world_->engine;
    return {e.ShiftLatch, e.ShiftState, e.SymbolsState, e.NumbersState, e.FunctionKeyMode,
            e.CtrlLatch,  e.AltLatch,   e.BrailleMode,  e.BrailleColumn};
}

const ChordEngine& EngineProbe::Engine() const { return world_->engine; }

int EngineProbe::Beeps() const { return world_->beeps; }

}  // namespace drev::charts
