// While the trainer is the active window the chords are its alone: what
// the engine types for them is caught here and never typed, into this
// program's windows or any other, so that a practised Tab, arrow or
// Backspace moves nothing. The trainer reads what a chord typed from here,
// in the poll tick the chord was acted on.
#pragma once

#include "engine/interfaces.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

class ChordCatcher : public KeyTyper {
public:
    explicit ChordCatcher(KeyTyper& typer) : typer_(typer) {}

    void TypeKeyString(const Cp1252String& keyString) override;
    void TypeUnicodeKeyString(std::string_view utf8) override;

    // While this holds, key-strings are caught instead of typed.
    std::function<bool()> catching;

    // The key-strings caught in this poll tick (Windows-1252; a Braille
    // table's text beyond it as UTF-8).
    const std::vector<std::string>& Caught() const { return caught_; }
    // At the end of each poll tick: what a chord held on types as it
    // repeats is not taken for the next chord.
    void EndTick() { caught_.clear(); }

private:
    bool Catching() const { return catching && catching(); }

    KeyTyper& typer_;
    std::vector<std::string> caught_;
};

}  // namespace drev
