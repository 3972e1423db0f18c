// The chord engine driven by any sequence of key states through the
// simulated keyboard wiring: every key-string it types is one the reader
// accepts, its modifiers balance, and its state stays in its ranges.
//
// The first byte chooses the start (bit 0: the indicator closed, bit 1: the
// typing test running); each further byte is a tick: bits 0-5 the keys A to
// F, bit 6 set when they bounce (the first scan pass only), bit 7 set to
// hold that state for 20 ticks, so that auto-repeat and long holds are
// reached.
#include "fuzz/fuzz_check.h"

#include "engine/chord_engine.h"
#include "engine/text/keystring.h"
#include "platform/port/simulated/simulated_port.h"

#include <cstddef>
#include <cstdint>

namespace {

using drev::fuzz::Check;

class CheckingWorld : public drev::KeyTyper, public drev::StatusStrips, public drev::Beeper {
public:
    void TypeKeyString(const drev::Cp1252String& keyString) override {
        const drev::ReadResult read = drev::ReadKeyString(keyString);
        Check(read.ok(), "the engine types a key-string the reader refuses");
        drev::fuzz::CheckModifiersBalance(read.actions);
    }
    void Clear(drev::Strip) override {}
    void PrintLine(drev::Strip, const drev::Cp1252String& line) override {
        Check(drev::Utf8ToCp1252(drev::Cp1252ToUtf8(line)) == line, "a status line is not Windows-1252 text");
    }
    void Beep() override {}
};

void CheckRanges(const drev::ChordEngine& engine) {
    Check(engine.ScanChord >= 0 && engine.ScanChord <= 63, "ScanChord out of range");
    Check(engine.HeldChord >= 0 && engine.HeldChord <= 63, "HeldChord out of range");
    Check(engine.RepeatChord >= 0 && engine.RepeatChord <= 63, "RepeatChord out of range");
    Check(engine.HoldTicks >= 0 && engine.HoldTicks <= 255, "HoldTicks out of range");
    Check(engine.LayoutColumn >= 0 && engine.LayoutColumn <= 5, "LayoutColumn out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    drev::SimulatedKeyboardPort port;
    CheckingWorld world;
    drev::ChordEngine engine({port, world, world, world});
    engine.SetEngineStartState();
    engine.IndicatorLoadSteps();
    if (data[0] & 1) engine.IndicatorCloseSteps();
    engine.BuildChordTables();
    if (data[0] & 2) {
        engine.TypingTestOn = 1;
        engine.TypedCount = 0;
    }
    for (std::size_t at = 1; at < size; ++at) {
        const int keys = data[at] & 0x3F;
        const bool bouncing = (data[at] & 0x40) != 0;
        const int ticks = (data[at] & 0x80) != 0 ? 20 : 1;
        for (int tick = 0; tick < ticks; ++tick) {
            port.OpenAllSwitches();
            for (int key = 1; key <= 6; ++key) {
                if ((keys & (1 << (key - 1))) == 0) continue;
                if (bouncing) port.CloseForOnePass(key);
                else port.SetSwitch(key, true);
            }
            engine.PollTick();
            CheckRanges(engine);
        }
    }
    return 0;
}
