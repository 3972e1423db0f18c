#include "learn/chord_watch.h"

namespace drev::learn {

std::optional<int> ChordWatch::AfterTick(const ChordEngine& engine) {
    std::optional<int> acted;
    // A repeating chord was acted on when it began to repeat; its release
    // only drops it.
    const bool droppedAfterRepeat = repeat_ > 0 && engine.RepeatChord == 0;
    if (held_ != 0 && engine.HeldChord == 0 && !droppedAfterRepeat) acted = held_;
    held_ = engine.HeldChord;
    repeat_ = engine.RepeatChord;
    return acted;
}

}  // namespace drev::learn
