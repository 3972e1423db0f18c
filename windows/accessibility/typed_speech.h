// Says what each chord typed, in words ("h", "Space", "Backspace"), through
// the screen reader: a learner on the practice keys otherwise hears only
// the PC keys of the chord. Off (--say-typed off) where the screen reader
// already echoes each character typed, so nothing is said twice. While the
// trainer is active nothing reaches it (ChordCatcher): the trainer speaks.
#pragma once

#include "engine/interfaces.h"

#include <string_view>

namespace drev {

class SpokenTyper : public KeyTyper {
public:
    SpokenTyper(KeyTyper& typer, bool speak) : typer_(typer), speak_(speak) {}

    void TypeKeyString(const Cp1252String& keyString) override;
    // A Braille table's text: said as the characters it types.
    void TypeUnicodeKeyString(std::string_view utf8) override;

    void SetSpeaking(bool on) { speak_ = on; }

private:
    void Say(const Cp1252String& keyString) const;

    KeyTyper& typer_;
    bool speak_;
};

}  // namespace drev
