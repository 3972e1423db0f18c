// The fewest chords that bring the engine from the modes it is in to one of
// some wanted mode states: mode chords and Braille signs that type nothing,
// and chords that type only where no others lead there. The trainer tells
// a learner these before a target whose mode they are not in.
#pragma once

#include "engine/chord_engine.h"
#include "charts/engine_probe.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace drev::learn {

// Key-strings that press no key but a lone Shift, Ctrl or Alt (the Shift
// chord into caps lock) type nothing a learner sees.
bool TypesNothing(const std::vector<std::string>& typed);

struct Way {
    std::vector<int> chords;
    std::size_t reached = 0;  // the index of the wanted state reached
};

// cost(i): what it costs to go on from wanted state i; the way of the least
// length plus cost is chosen. Nothing when no wanted state is within a few
// chords.
std::optional<Way> ShortestWay(const ChordEngine::Modes& from, const std::vector<charts::ModeState>& wanted,
                               const std::function<std::size_t(std::size_t)>& cost);

}  // namespace drev::learn
