// Runs the chord engine over a trace through the simulated keyboard wiring,
// starting it as the program starts.
#pragma once

#include "engine/chord_engine.h"
#include "tools/drev-replay/json_lines.h"
#include "platform/port/simulated/simulated_port.h"
#include "tools/drev-replay/trace.h"

namespace drev::replay {

struct ReplayOptions {
    bool indicatorClosed = false;  // the user closed the indicator at start
    bool typingTest = false;       // the typing test's minute runs from the start
    const BrailleTranslator* brailleTable = nullptr;  // the Braille mode's table; null: the built-in one
};

// Sets the switches of the simulated keyboard for one tick of the trace.
void SetContacts(SimulatedKeyboardPort& port, KeyStates keys);

// Start-up (reported as tick 0), then one PollTick per tick, then the end
// object. Returns the number of ticks run; the run stops early once `out`
// has failed.
long long Replay(const Trace& trace, const ReplayOptions& options, std::ostream& out);

}  // namespace drev::replay
