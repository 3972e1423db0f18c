// drev-replay's output: every effect of the engine as one JSON object per
// line, and a closing object with the engine's final state.
#pragma once

#include "engine/chord_engine.h"
#include "engine/interfaces.h"

#include <ostream>
#include <string>
#include <string_view>

namespace drev::replay {

// A JSON string literal, quotes included, of UTF-8 text.
std::string JsonString(std::string_view utf8);

// Stands in for the typer, the two status strips and the beeper, and writes
// each call as a line. Clearing a strip is not an effect worth a line.
class JsonLinesRecorder : public KeyTyper, public StatusStrips, public Beeper {
public:
    explicit JsonLinesRecorder(std::ostream& out) : out_(out) {}

    void SetTick(long long tick) { tick_ = tick; }
    // While muted, calls are taken but not written.
    void SetMuted(bool muted) { muted_ = muted; }

    void TypeKeyString(const Cp1252String& keyString) override;
    void TypeUnicodeKeyString(std::string_view utf8) override;
    void Clear(Strip) override {}
    void PrintLine(Strip strip, const Cp1252String& line) override;
    // JSON is Unicode: the text is written as it is.
    void PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text) override;
    void Beep() override;

private:
    void BeginLine();

    std::ostream& out_;
    long long tick_ = 0;
    bool muted_ = false;
};

// {"end":true,"ticks":T,...} with every engine variable by its name.
void WriteEndObject(std::ostream& out, long long ticks, const ChordEngine& engine);

}  // namespace drev::replay
