// The trace format of drev-replay: one line per poll tick, naming the chord
// keys held in that tick, with an optional repeat count.
//
//   AD*20     keys A and D held for twenty ticks
//   bE        B bounces (closed in the first scan pass only), E held
//   -         no key
//   # ...     a comment; blank lines are not ticks either
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drev::replay {

// How a key's switch behaves during one tick.
enum class Contact : std::uint8_t {
    Open,
    Closed,     // both scan passes (upper-case letter)
    Bouncing,   // the first scan pass only (lower-case letter)
};

inline constexpr long MaxRepeat = 100000;

struct TraceLine {
    int lineNumber = 0;                // 1-based line in the trace text
    std::array<Contact, 6> keys{};     // keys[0] is A ... keys[5] is F
    long repeat = 1;                   // consecutive ticks with these keys
};

struct TraceError {
    int lineNumber = 0;
    std::string message;
};

struct Trace {
    std::vector<TraceLine> lines;      // only the lines that are ticks
    long long TickCount() const;
};

struct ParseResult {
    Trace trace;                       // empty when the text was refused
    std::optional<TraceError> error;   // the first fault in the text
    bool ok() const { return !error.has_value(); }
};

// Checks the whole text before anything runs; the first faulty line refuses
// all of it.
ParseResult ParseTrace(std::string_view text);

}  // namespace drev::replay
