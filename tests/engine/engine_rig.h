// A chord engine wired to the simulated keyboard and to a recorder that
// notes every effect with the tick it happened in, started as the program
// starts it. Keys are given in the trace notation: "AD", "aD" (A bouncing),
// "-" for none, "AD*20" for twenty ticks.
#pragma once

#include "engine/chord_engine.h"
#include "tools/drev-replay/replay.h"
#include "platform/port/simulated/simulated_port.h"
#include "tools/drev-replay/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace drev::testing {

// Effects as short strings: "type:{UP}", "indicator: abc  ", "main: abc",
// "beep", each with its tick.
struct Effect {
    long long tick;
    std::string what;
    friend bool operator==(const Effect&, const Effect&) = default;
    friend void PrintTo(const Effect& e, std::ostream* os) { *os << e.tick << ' ' << e.what; }
};

class Recorder : public KeyTyper, public StatusStrips, public Beeper {
public:
    void TypeKeyString(const Cp1252String& keyString) override { Note("type:" + keyString); }
    // UTF-8 key-strings are noted as given.
    void TypeUnicodeKeyString(std::string_view utf8) override { Note("type:" + std::string(utf8)); }
    void Clear(Strip strip) override { lastCleared = strip; cleared = true; }
    void PrintLine(Strip strip, const Cp1252String& line) override {
        if (!cleared || lastCleared != strip) ++printsWithoutClear;
        cleared = false;
        Note((strip == Strip::Indicator ? "indicator:" : "main:") + line);
    }
    void Beep() override { Note("beep"); }

    std::vector<Effect> effects;
    long long tick = 0;
    int printsWithoutClear = 0;

private:
    void Note(std::string what) { effects.push_back({tick, std::move(what)}); }
    Strip lastCleared = Strip::Indicator;
    bool cleared = false;
};

class EngineRig {
public:
    explicit EngineRig(bool indicatorShown = true) : engine({port, recorder, recorder, recorder}) {
        engine.SetEngineStartState();
        engine.IndicatorLoadSteps();
        if (!indicatorShown) engine.IndicatorCloseSteps();
        engine.BuildChordTables();
        recorder.effects.clear();
    }

    // Runs the ticks of a trace written on one line, blanks between the
    // ticks: "AD*2 - BE -".
    void Run(std::string_view keys) {
        std::string lines(keys);
        for (char& c : lines)
            if (c == ' ') c = '\n';
        const auto parsed = replay::ParseTrace(lines);
        ASSERT_TRUE(parsed.ok()) << parsed.error->message;
        parsed.trace.ForEachRun([&](const replay::TraceRun& run) {
            for (std::uint64_t n = 0; n < run.ticks; ++n) {
                recorder.tick = ++tick;
                replay::SetContacts(port, run.keys);
                engine.PollTick();
            }
        });
    }

    // Each chord held for one tick, then released: "BE A" is the Shift chord
    // then the letter a.
    void Chords(std::string_view chords) {
        std::size_t at = 0;
        while (at < chords.size()) {
            std::size_t end = chords.find(' ', at);
            if (end == std::string_view::npos) end = chords.size();
            if (end > at) Run(std::string(chords.substr(at, end - at)) + " -");
            at = end + 1;
        }
    }

    // The effects of the given kind, by prefix, without the prefix.
    std::vector<std::string> Of(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& e : recorder.effects)
            if (e.what.starts_with(prefix)) found.push_back(e.what.substr(prefix.size()));
        return found;
    }
    std::vector<std::string> Typed() const { return Of("type:"); }
    std::string LastStatus() const {
        for (auto e = recorder.effects.rbegin(); e != recorder.effects.rend(); ++e)
            if (!e->what.starts_with("type:") && e->what != "beep") return e->what;
        return "(none)";
    }
    void Forget() { recorder.effects.clear(); }

    SimulatedKeyboardPort port;
    Recorder recorder;
    ChordEngine engine;
    long long tick = 0;
};

inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace drev::testing
