// Which chord the program's engine has just acted on, seen after each poll
// tick: the chord it held went, and not because a repeated chord was let
// go. A chord held until it repeats counts once.
#pragma once

#include "engine/chord_engine.h"

#include <optional>

namespace drev::learn {

class ChordWatch {
public:
    std::optional<int> AfterTick(const ChordEngine& engine);

private:
    Int16 held_ = 0;
    Int16 repeat_ = 0;
};

}  // namespace drev::learn
