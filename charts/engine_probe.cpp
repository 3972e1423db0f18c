#include "charts/engine_probe.h"

#include "engine/text/cp1252.h"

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

// Outside Braille mode the Braille column is not read (entering the mode
// sets it), and in it the numbers state is not (leaving the mode clears
// it): neither makes a state of its own there.
ModeState ModeStateOf(const ChordEngine::Modes& m) {
    const bool braille = m.brailleMode == 1;
    return {m.shiftLatch, m.shiftState, m.symbolsState, braille ? Int16(0) : m.numbersState, m.functionKeyMode,
            m.ctrlLatch,  m.altLatch,   m.brailleMode,  braille ? m.brailleColumn : Int16(0)};
}

void EngineProbe::Restore(const ChordEngine::Modes& modes) { world_->engine.RestoreModes(modes); }

ChordEngine::Modes EngineProbe::Modes() const { return world_->engine.SavedModes(); }

ModeState EngineProbe::Mode() const { return ModeStateOf(Modes()); }

const ChordEngine& EngineProbe::Engine() const { return world_->engine; }

int EngineProbe::Beeps() const { return world_->beeps; }

}  // namespace drev::charts
