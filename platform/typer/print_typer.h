// The "print" backend: types nothing, writes each key action as one line
// ("down Shift", "up Ctrl", "key F10", "char U+0061") to a stream. For
// tests, and for seeing what a key-string does.
#pragma once

#include "platform/process/key_release_guard.h"
#include "engine/text/keystring.h"

#include <ostream>
#include <string>
#include <vector>

namespace drev {

// The line of one action, without the newline.
std::string ActionLine(const KeyAction& action);

class PrintTyper final : public KeyActionSink, public KeyHolder {
public:
    explicit PrintTyper(std::ostream& out);
    ~PrintTyper() override;

    // Writes the lines and flushes; throws std::runtime_error when the
    // stream fails (disk full, closed pipe).
    void Perform(const KeyActions& actions) override;

    // Writes "up" lines for the modifiers still down, last pressed first.
    void ReleaseHeldKeys() noexcept override;

private:
    void Write(const KeyAction& action);

    std::ostream& out_;
    std::vector<Modifier> held_;  // in the order pressed
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
