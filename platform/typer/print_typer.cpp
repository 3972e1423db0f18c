/*
 * Turns key actions into lines on a stream and keeps a list of the modifiers those lines have left
 * down. Write updates the list after each line, and ReleaseHeldKeys empties it with the missing
 * "up" lines, at the end of Perform and again in the destructor. A failed stream makes Perform and
 * Write throw, while ReleaseHeldKeys swallows whatever the stream throws.
 */
#include "platform/typer/print_typer.h"

#include "engine/text/cp1252.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace drev {
namespace {
constexpr const char* WriteFailure = "cannot write the key actions to the output";
}  // namespace

std::string ActionLine(const KeyAction& action) {
    switch (action.kind) {
    case KeyAction::Kind::ModifierDown: return "down " + std::string(ModifierName(action.modifier));
    case KeyAction::Kind::ModifierUp: return "up " + std::string(ModifierName(action.modifier));
    case KeyAction::Kind::PressKey: return "key " + std::string(NamedKeyName(action.key));
    case KeyAction::Kind::TypeChar: {
        return "char " + CodePointName(action.character);
    }
    }
    return {};
}

PrintTyper::PrintTyper(std::ostream& out) : out_(out) {}

PrintTyper::~PrintTyper() { ReleaseHeldKeys(); }

void PrintTyper::Perform(const KeyActions& actions) {
    PerformGuarded(*this, actions, [this](const KeyAction& action) { Write(action); });
    ReleaseHeldKeys();  // a list that is not a whole key-string leaves nothing down either
    // Checked after the flush above, so a failure that shows only when buffered lines go out is
    // still reported.
    if (!out_) throw std::runtime_error(WriteFailure);
}

void PrintTyper::Write(const KeyAction& action) {
    out_ << ActionLine(action) << '\n';
    if (action.kind == KeyAction::Kind::ModifierDown) held_.push_back(action.modifier);
    if (action.kind == KeyAction::Kind::ModifierUp) {
        // Removes one entry per "up": a modifier pressed twice stays held after the first, and an
        // "up" without a "down" changes nothing.
        const auto it = std::find(held_.begin(), held_.end(), action.modifier);
        if (it != held_.end()) held_.erase(it);
    }
    if (!out_) throw std::runtime_error(WriteFailure);
}

void PrintTyper::ReleaseHeldKeys() noexcept {
    try {
        while (!held_.empty()) {
            out_ << ActionLine({.kind = KeyAction::Kind::ModifierUp, .modifier = held_.back()})
                 << '\n';
            held_.pop_back();
        }
        out_.flush();
    } catch (...) {
        held_.clear();  // a stream that throws cannot take the lines anyway
    }
}

}  // namespace drev
