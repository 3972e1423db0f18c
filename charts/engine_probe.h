// A chord engine of its own, started as the program starts it, that is
// pressed chords and tells what they typed. The reference and the trainer
// learn what a chord does from it, so that neither can tell another story
// than the engine.
#pragma once

#include "engine/chord_engine.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace drev::charts {

// The mode states that decide what a chord does; two engines in the same
// state type the same for every chord.
struct ModeState {
    Int16 shiftLatch, shiftState, symbolsState, numbersState, functionKeyMode;
    Int16 ctrlLatch, altLatch, brailleMode, brailleColumn;
    friend bool operator==(const ModeState&, const ModeState&) = default;
};

ModeState ModeStateOf(const ChordEngine::Modes& modes);

class EngineProbe {
public:
    EngineProbe();
    ~EngineProbe();
    EngineProbe(const EngineProbe&) = delete;
    EngineProbe& operator=(const EngineProbe&) = delete;

    // Holds the chord's keys (code 1..63) for one scan and lets them go:
    // the engine acts on it as on any chord. Returns the key-strings it
    // typed (UTF-8), without the empty ones.
    std::vector<std::string> Press(int code);
    void PressAll(std::initializer_list<int> codes);

    // Puts the engine in the modes of another (the program's own engine),
    // so that it types for each chord what that one would.
    void Restore(const ChordEngine::Modes& modes);
    ChordEngine::Modes Modes() const;

    ModeState Mode() const;
    const ChordEngine& Engine() const;
    int Beeps() const;

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace drev::charts
