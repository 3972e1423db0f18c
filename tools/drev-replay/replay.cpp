#include "tools/drev-replay/replay.h"

namespace drev::replay {

void SetContacts(SimulatedKeyboardPort& port, KeyStates keys) {
    port.OpenAllSwitches();
    for (int key = 1; key <= 6; ++key) {
        switch (keys.Of(key)) {
        case Contact::Open: break;
        case Contact::Closed: port.SetSwitch(key, true); break;
        case Contact::Bouncing: port.CloseForOnePass(key); break;
        }
    }
}

long long Replay(const Trace& trace, const ReplayOptions& options, std::ostream& out) {
    SimulatedKeyboardPort port;
    JsonLinesRecorder recorder(out);
    ChordEngine engine({port, recorder, recorder, recorder});

    // The program's start-up order: start values, the indicator's load
    // steps, the tables. A closed indicator reports only its close line.
    engine.SetEngineStartState();
    recorder.SetMuted(options.indicatorClosed);
    engine.IndicatorLoadSteps();
    recorder.SetMuted(false);
    if (options.indicatorClosed) engine.IndicatorCloseSteps();
    engine.BuildChordTables();
    engine.UseBrailleTable(options.brailleTable);
    if (options.typingTest) {
        engine.TypingTestOn = 1;
        engine.TypedCount = 0;
    }

    // Output that cannot be written ends the run: nobody would see the rest.
    long long tick = 0;
    trace.ForEachRun([&](const TraceRun& run) {
        for (std::uint64_t n = 0; n < run.ticks && out; ++n) {
            recorder.SetTick(++tick);
            SetContacts(port, run.keys);
            engine.PollTick();
        }
    });
    WriteEndObject(out, tick, engine);
    return tick;
}

}  // namespace drev::replay
