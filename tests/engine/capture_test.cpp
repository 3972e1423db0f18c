// Key scanning and chord capture: which key-string comes out in which tick
// for a trace of key states, through the simulated keyboard wiring.
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <vector>
#include <ostream>

namespace drev::testing {
namespace {

struct CaptureCase {
    const char* name;
    const char* trace;                 // ticks, blank-separated
    std::vector<Effect> typed;         // the key-strings typed, by tick
};

std::vector<Effect> TypedWithTicks(const EngineRig& rig) {
    std::vector<Effect> typed;
    for (const auto& e : rig.recorder.effects)
        if (e.what.starts_with("type:")) typed.push_back({e.tick, e.what.substr(5)});
    return typed;
}

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const CaptureCase& testCase, std::ostream* out) { *out << testCase.name; }

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTest, TypesTheRightChordInTheRightTick) {
    EngineRig rig;
    rig.Run(GetParam().trace);
    EXPECT_EQ(TypedWithTicks(rig), GetParam().typed) << GetParam().trace;
}

// Letters column: A "a", B "b", C "c", D "d", AB "o", AC "\374", AD "{UP}".
INSTANTIATE_TEST_SUITE_P(Rules, CaptureTest, ::testing::Values(
    CaptureCase{"TypedAtRelease", "AD*2 -", {{3, "{UP}"}}},
    CaptureCase{"NothingWhileIdle", "-*5", {}},
    CaptureCase{"LargestSingleTickCodeNotTheUnion", "AB A AC -", {{4, "\374"}}},
    CaptureCase{"PartialReleaseWaitsForAllKeysUp", "AD*3 A*2 -", {{6, "{UP}"}}},
    CaptureCase{"BounceCountsForTheTick", "aD -", {{2, "{UP}"}}},
    CaptureCase{"BounceAloneIsAKeyPress", "a -", {{2, "a"}}},
    CaptureCase{"FifteenTicksTypeOnceAtRelease", "A*15 -", {{16, "a"}}},
    CaptureCase{"SixteenthTickRepeatsAndReleaseTypesNothing", "A*16 -", {{16, "a"}}},
    CaptureCase{"RepeatEveryTickAfterTheSixteenth", "A*18 -", {{16, "a"}, {17, "a"}, {18, "a"}}},
    CaptureCase{"AddedKeySwitchesTheRepeatAtOnce", "A*16 AB -", {{16, "a"}, {17, "o"}}},
    // The repeat ends only on a numerically smaller chord: C (4) after
    // AB (3) carries it on.
    CaptureCase{"LargerChordCarriesTheRepeatOn", "AB*16 C*2 -", {{16, "o"}, {17, "c"}, {18, "c"}}},
    CaptureCase{"LettingGoOfAKeyEndsTheRepeat", "AB*16 A*40 -", {{16, "o"}}},
    // A fast typist: each chord's hold count starts afresh, so chords with
    // one-tick gaps never add up into a repeat.
    CaptureCase{"OneTickGapsNeverAddUpToARepeat", "A*10 - B*10 - C*15 -",
                {{11, "a"}, {22, "b"}, {38, "c"}}},
    CaptureCase{"NextChordRightAfterReleaseStartsItsCountAfresh", "A*10 - B*15 -",
                {{11, "a"}, {27, "b"}}},
    // After a repeat ended by letting go of a key and the rest released,
    // a chord pressed in the very next tick is typed, not dropped.
    CaptureCase{"ChordAfterADroppedRestIsTyped", "AB*16 A*2 - D -", {{16, "o"}, {21, "d"}}},
    CaptureCase{"RestOfAnEndedRepeatIsDropped", "AB*16 A*2 -", {{16, "o"}}},
    // The dropped rest's hold count does not carry over either: B held for
    // 14 ticks right after it is typed once, at its release.
    CaptureCase{"ChordAfterADroppedRestStartsItsOwnCount", "AD*17 A*5 - B*14 -",
                {{16, "{UP}"}, {17, "{UP}"}, {38, "b"}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Capture, HoldCountWrapsFrom255To16AndTheRepeatGoesOn) {
    EngineRig rig;
    rig.Run("A*255");
    EXPECT_EQ(rig.engine.HoldTicks, 16);
    rig.Run("A");
    EXPECT_EQ(rig.engine.HoldTicks, 17);
    EXPECT_EQ(rig.Typed().size(), 256u - 15u);  // ticks 16 to 256
}

TEST(Capture, RestOfAnEndedRepeatReprintsTheStatusEvery16Ticks) {
    EngineRig rig;
    rig.Run("AB*16 A*40 -");
    std::vector<long long> printed;
    for (const auto& e : rig.recorder.effects)
        if (e.what.starts_with("indicator:")) printed.push_back(e.tick);
    // The repeat, its end, each 16th tick of the rest, and the drop.
    EXPECT_EQ(printed, (std::vector<long long>{16, 17, 33, 49, 57}));
    EXPECT_EQ(rig.engine.RepeatChord, 0) << "the drop forgets the repeat";
    EXPECT_EQ(rig.engine.HeldChord, 0);
}

TEST(Capture, HoldCountStartsAfreshAfterAChordTypedAtRelease) {
    EngineRig rig;
    rig.Run("A*10 -");
    EXPECT_EQ(rig.engine.HoldTicks, 0);
    EXPECT_EQ(rig.engine.HeldChord, 0);
    EXPECT_EQ(rig.engine.ScanChord, 0);
}

TEST(Capture, FirstIdleTickAfterALongHoldPrintsTheStatus) {
    struct Case { const char* trace; std::vector<std::string> effectsOfLastTick; };
    const Case cases[] = {
        {"A*31 -", {"indicator: abc         "}},  // HoldTicks 31: above 30
        {"A*30 -", {}},                           // HoldTicks 30: not above
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.Run(c.trace);
        std::vector<std::string> last;
        for (const auto& e : rig.recorder.effects)
            if (e.tick == rig.tick) last.push_back(e.what);
        EXPECT_EQ(last, c.effectsOfLastTick) << c.trace;
        EXPECT_EQ(rig.engine.HoldTicks, 0) << c.trace;
    }
}

// The scan drives one data line low at a time, A to F, twice, and reads the
// status register right after each write.
class PortLog : public Port {
public:
    explicit PortLog(Port& inner) : inner_(inner) {}
    void vbOut(Int16 port, Int16 value) override {
        log.push_back("out " + std::to_string(port) + " " + std::to_string(value));
        inner_.vbOut(port, value);
    }
    Int16 vbInp(Int16 port) override {
        log.push_back("in " + std::to_string(port));
        return inner_.vbInp(port);
    }
    std::vector<std::string> log;

private:
    Port& inner_;
};

TEST(Scan, DrivesEachLineLowThenReadsTheStatusTwicePerTick) {
    SimulatedKeyboardPort keyboard;
    PortLog port(keyboard);
    Recorder recorder;
    ChordEngine engine({port, recorder, recorder, recorder});
    engine.SetEngineStartState();
    engine.BuildChordTables();
    engine.PollTick();

    std::vector<std::string> pass;
    for (int value : {254, 253, 251, 247, 239, 223}) {
        pass.push_back("out 888 " + std::to_string(value));
        pass.push_back("in 889");
    }
    std::vector<std::string> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(port.log, expected);
    EXPECT_EQ(keyboard.vbInp(DataRegister), 223) << "the data register keeps line F's value";
}

TEST(Scan, KeysFoundDownInEitherPassMakeTheScanChord) {
    struct Case { const char* keys; KeyTable<Int16> keyDown; Int16 scanChord; };
    const Case cases[] = {
        {"-", {0, 0, 0, 0, 0, 0}, 0},
        {"ADE", {1, 0, 0, 1, 1, 0}, 25},
        {"aCf", {1, 0, 1, 0, 0, 1}, 37},
        {"abcdef", {1, 1, 1, 1, 1, 1}, 63},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        const auto parsed = replay::ParseTrace(c.keys);
        ASSERT_TRUE(parsed.ok());
        parsed.trace.ForEachRun([&](const replay::TraceRun& run) { replay::SetContacts(rig.port, run.keys); });
        rig.engine.ScanKeys();
        EXPECT_EQ(rig.engine.KeyDown, c.keyDown) << c.keys;
        EXPECT_EQ(rig.engine.ScanChord, c.scanChord) << c.keys;
        EXPECT_EQ(rig.engine.AnyKeyDown, c.scanChord ? 1 : 0) << c.keys;
    }
}

}  // namespace
}  // namespace drev::testing
