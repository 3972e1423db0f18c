#include "replay.h"

namespace drev::replay {

void SetContacts(SimulatedKeyboardPort& port, const TraceLine& line) {
    port.OpenAllSwitches();
    for (int key = 1; key <= 6; ++key) {
        switch (line.keys[key - 1]) {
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
    if (options.typingTest) {
        engine.TypingTestOn = 1;
        engine.TypedCount = 0;
    }

    long long tick = 0;
    for (const TraceLine& line : trace.lines) {
        for (long n = 0; n < line.repeat; ++n) {
            recorder.SetTick(++tick);
            SetContacts(port, line);
            engine.PollTick();
        }
    }
    WriteEndObject(out, tick, engine);
    return tick;
}

}  // namespace drev::replay
