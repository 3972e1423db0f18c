// What the fuzz targets check, shared between them. A broken invariant
// prints what broke and aborts, so libFuzzer keeps the input that did it.
#pragma once

#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace drev::fuzz {

inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Modifiers balance: none goes down while it is down or up while it is up,
// they come up in the reverse order they went down, and none is left down.
inline void CheckModifiersBalance(const KeyActions& actions) {
    std::vector<Modifier> down;
    for (const KeyAction& action : actions) {
        if (action.kind == KeyAction::Kind::ModifierDown) {
            for (Modifier held : down) Check(held != action.modifier, "a modifier goes down twice");
            down.push_back(action.modifier);
        } else if (action.kind == KeyAction::Kind::ModifierUp) {
            Check(!down.empty() && down.back() == action.modifier, "a modifier comes up out of order");
            down.pop_back();
        }
    }
    Check(down.empty(), "a modifier is left down");
}

// Message text as the programs show it: one line, no control characters,
// well-formed UTF-8.
inline void CheckPlainLine(std::string_view shown) {
    std::size_t at = 0;
    while (at < shown.size()) {
        const auto character = DecodeUtf8(shown, at);
        Check(character.has_value(), "a shown message is not UTF-8");
        Check(*character >= 0x20 && *character != 0x7F && !(*character >= 0x80 && *character <= 0x9F),
              "a shown message holds a control character");
    }
}

}  // namespace drev::fuzz
