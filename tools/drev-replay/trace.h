// The trace format of drev-replay: one line per poll tick, naming the chord
// keys held in that tick, with an optional repeat count.
//
//   AD*20     keys A and D held for twenty ticks
//   bE        B bounces (closed in the first scan pass only), E held
//   -         no key
//   # ...     a comment; blank lines are not ticks either
//
// The whole trace is checked before anything runs, and it is read piece by
// piece and kept compactly, so that memory stays bounded whatever comes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace drev::replay {

// How a key's switch behaves during one tick.
enum class Contact : std::uint8_t {
    Open,
    Closed,     // both scan passes (upper-case letter)
    Bouncing,   // the first scan pass only (lower-case letter)
};

// The six switches during one tick: bit k-1 stands for key k (A is bit 0).
struct KeyStates {
    std::uint8_t closed = 0;
    std::uint8_t bouncing = 0;
    Contact Of(int key) const;  // key 1 (A) to 6 (F)
    friend bool operator==(const KeyStates&, const KeyStates&) = default;
};

// Ticks in a row with the same switches.
struct TraceRun {
    KeyStates keys;
    std::uint64_t ticks = 0;
};

inline constexpr long MaxRepeat = 100000;                  // *N on one line
inline constexpr std::size_t MaxLineBytes = 4096;          // one line, comment included
inline constexpr std::size_t MaxTraceBytes = 128u << 20;   // the whole trace: 128 MiB

// A checked trace. Lines in a row with the same keys are one run, kept in
// two bytes (six bytes from 16 ticks on): the shortest line is "A" and its
// line end, the shortest of 16 ticks "A*16" and its line end, so a trace
// takes at most 1.2 times the memory of its text.
class Trace {
public:
    void Append(KeyStates keys, std::uint64_t ticks);

    // visit(const TraceRun&) for every run, in order.
    template <typename Visit>
    void ForEachRun(Visit&& visit) const;

    std::uint64_t TickCount() const { return ticks_; }

private:
    void Store(const TraceRun& run);

    // A run is one word: bits 0-5 closed, 6-11 bouncing, 12-15 the ticks
    // (1 to 15); with 0 there, two more words hold the ticks, low half first.
    std::deque<std::uint16_t> words_;
    TraceRun last_;  // the run still growing, not stored yet
    std::uint64_t ticks_ = 0;
};

struct TraceError {
    long long lineNumber = 0;  // 1-based
    std::string message;       // may quote the trace's own bytes, unescaped
};

struct ParseResult {
    Trace trace;                       // empty when the text was refused
    std::optional<TraceError> error;   // the first fault in the text
    bool ok() const { return !error.has_value(); }
};

// Reads a trace as it comes, in pieces of any size, checking every line as
// soon as it is complete. The first fault refuses the whole trace; so does
// a line longer than MaxLineBytes or a text longer than maxBytes.
class TraceReader {
public:
    explicit TraceReader(std::size_t maxBytes = MaxTraceBytes) : maxBytes_(maxBytes) {}

    // False once the trace is refused: the rest of the text is not needed.
    bool Read(std::string_view piece);
    // The end of the text; its last line may lack a line end.
    ParseResult Finish();

private:
    void ReadLine(std::string_view line);
    void Refuse(long long lineNumber, std::string message);

    std::size_t maxBytes_;
    std::size_t bytesRead_ = 0;
    long long lineNumber_ = 0;  // lines complete so far
    std::string partial_;       // a line whose end has not come yet
    ParseResult result_;
};

// The whole text at once.
ParseResult ParseTrace(std::string_view text, std::size_t maxBytes = MaxTraceBytes);

template <typename Visit>
void Trace::ForEachRun(Visit&& visit) const {
    for (auto word = words_.begin(); word != words_.end(); ++word) {
        TraceRun run;
        run.keys.closed = static_cast<std::uint8_t>(*word & 0x3F);
        run.keys.bouncing = static_cast<std::uint8_t>((*word >> 6) & 0x3F);
        run.ticks = *word >> 12;
        if (run.ticks == 0) {
            const std::uint32_t low = *++word;
            run.ticks = low | static_cast<std::uint32_t>(*++word) << 16;
        }
        visit(run);
    }
    if (last_.ticks > 0) visit(last_);
}

}  // namespace drev::replay
