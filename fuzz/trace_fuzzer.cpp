// drev-replay's trace reader over any bytes: the text in pieces reads as the
// whole; a trace past its limit is refused; a refusal names a line of the
// text and, as shown, is one line of plain text; an accepted trace keeps
// every tick, and written out again it reads back the same.
#include "fuzz/fuzz_check.h"

#include "engine/text/shown_text.h"
#include "tools/drev-replay/trace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using drev::fuzz::Check;
using drev::replay::ParseResult;
using drev::replay::TraceRun;

std::vector<TraceRun> RunsOf(const drev::replay::Trace& trace) {
    std::vector<TraceRun> runs;
    trace.ForEachRun([&](const TraceRun& run) { runs.push_back(run); });
    return runs;
}

bool Same(const ParseResult& a, const ParseResult& b) {
    const auto runsA = RunsOf(a.trace);
    const auto runsB = RunsOf(b.trace);
    if (runsA.size() != runsB.size() || a.ok() != b.ok()) return false;
    for (std::size_t k = 0; k < runsA.size(); ++k)
        if (!(runsA[k].keys == runsB[k].keys) || runsA[k].ticks != runsB[k].ticks) return false;
    return a.ok() || (a.error->lineNumber == b.error->lineNumber && a.error->message == b.error->message);
}

// The trace notation of the runs: "aBc*N" lines, N at most the limit.
std::string TextOf(const std::vector<TraceRun>& runs) {
    std::string text;
    for (const TraceRun& run : runs) {
        std::string keys;
        for (int key = 1; key <= 6; ++key) {
            const auto contact = run.keys.Of(key);
            if (contact == drev::replay::Contact::Closed) keys += static_cast<char>('A' + key - 1);
            if (contact == drev::replay::Contact::Bouncing) keys += static_cast<char>('a' + key - 1);
        }
        if (keys.empty()) keys = "-";
        for (std::uint64_t left = run.ticks; left > 0;) {
            const std::uint64_t now = std::min<std::uint64_t>(left, drev::replay::MaxRepeat);
            text += keys + "*" + std::to_string(now) + "\n";
            left -= now;
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pieceSize = 1 + data[0] % 16;  // the first byte: how the text arrives
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const ParseResult whole = drev::replay::ParseTrace(text);
    drev::replay::TraceReader reader;
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        if (!reader.Read(text.substr(at, pieceSize))) break;
    Check(Same(reader.Finish(), whole), "the text read in pieces differs from the whole");

    if (!text.empty()) {
        const ParseResult cut = drev::replay::ParseTrace(text, text.size() - 1);
        Check(!cut.ok(), "a trace past its limit is taken");
    }

    if (!whole.ok()) {
        Check(RunsOf(whole.trace).empty(), "a refused trace keeps runs");
        const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
        Check(whole.error->lineNumber >= 1 && whole.error->lineNumber <= lines, "a fault names no line of the text");
        drev::fuzz::CheckPlainLine(drev::ShownText(whole.error->message));
        return 0;
    }
    const auto runs = RunsOf(whole.trace);
    std::uint64_t ticks = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Check(runs[k].ticks >= 1, "a run without ticks");
        Check(runs[k].keys.closed <= 0x3F && runs[k].keys.bouncing <= 0x3F &&
                  (runs[k].keys.closed & runs[k].keys.bouncing) == 0, "a run with impossible keys");
        Check(k == 0 || !(runs[k].keys == runs[k - 1].keys) ||
                  runs[k - 1].ticks + runs[k].ticks > std::numeric_limits<std::uint32_t>::max(),
              "two runs in a row with the same keys");
        ticks += runs[k].ticks;
    }
    Check(ticks == whole.trace.TickCount(), "the runs do not add up to the ticks");
    Check(Same(drev::replay::ParseTrace(TextOf(runs)), whole), "the trace written out reads back otherwise");
    return 0;
}
