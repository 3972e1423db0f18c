// Pacing: a long key-string must reach a reader whose buffer holds 64
// events whole, even when the reader only reads every few milliseconds;
// a chord's short key-string must not wait at all.
#include "platform/typer/uinput/uinput_typer.h"

#include "engine/text/cp1252.h"
#include "tests/typer/usupport/evdev_reader.h"
#include "tests/typer/usupport/recording_typer.h"
#include "tests/typer/usupport/session_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace drev {
namespace {

using namespace std::chrono_literals;
using testing::EvdevReader;
using testing::FakeClock;
using testing::RecordingTyper;
using testing::SessionDecoder;

// 60 characters, a third of them with Shift: about 280 events.
constexpr std::string_view Sixty = "The Quick Brown Fox Jumps Over The Lazy Dog, Then Naps: 123!";
static_assert(Sixty.size() == 60);

struct Outcome {
    std::string text;
    bool dropped;
    std::size_t mostUnread;
    std::chrono::microseconds took;
};

// Types `keyString` through a reader reading every `readEvery`.
Outcome TypeThroughReader(const Cp1252String& keyString, std::chrono::microseconds readEvery,
                          EventPacer::Limits pacing = {}) {
    SessionDecoder decoder(SessionKeyboard{});
    std::unique_ptr<EvdevReader> reader;
    UinputTyper::Options options;
    options.device.pacing = pacing;
    RecordingTyper typing(SessionKeyboard{}, options, [&](const input_event* e, std::size_t n) {
        if (reader) reader->Deliver(e, n);
    });
    reader = std::make_unique<EvdevReader>(typing.clock, readEvery,
                                           [&](const input_event* e, std::size_t n) { decoder.Feed(e, n); });
    const auto start = typing.clock.Elapsed();
    typing.Type(keyString);
    const auto took = typing.clock.Elapsed() - start;
    reader->ReadRest();
    return {decoder.Text() + (decoder.Dropped() ? "<SYN_DROPPED>" : ""), reader->Dropped(), reader->MostUnread(), took};
}

TEST(UinputPacing, A60CharacterKeyStringReachesASlowReaderWhole) {
    for (const auto readEvery : {1000us, 8000us, 15000us}) {
        SCOPED_TRACE(std::to_string(readEvery.count()) + " us between reads");
        const Outcome outcome = TypeThroughReader(Cp1252String(Sixty), readEvery);
        EXPECT_FALSE(outcome.dropped);
        EXPECT_LE(outcome.mostUnread, 63u);
        EXPECT_EQ(outcome.text, Sixty);
    }
}

// The reader model does see loss: unpaced, the same burst overflows it.
TEST(UinputPacing, UnpacedTheSameKeyStringOverflowsTheReader) {
    const Outcome outcome = TypeThroughReader(Cp1252String(Sixty), 15000us, {100000, 0us});
    EXPECT_TRUE(outcome.dropped);
    EXPECT_NE(outcome.text, Sixty);
}

// The longest key-string the chord engine types goes out at once.
TEST(UinputPacing, AChordsKeyStringIsNotHeldBack) {
    for (const char* keyString : {"%(^({DOWN}{RIGHT}{RIGHT}))", " with ", "+{F10}"}) {
        SCOPED_TRACE(keyString);
        EXPECT_EQ(TypeThroughReader(keyString, 15000us).took, 0us);
    }
}

// GNOME Shell with IBus, as far as timing goes: a modifier's event takes
// effect at the application at once; IBus takes every other key event in
// turn, `work` apiece, and the key reaches the application `latency`
// after that, read there with the modifiers in effect then. The Shell's
// main loop is busy for the first `stall`: it takes no key, and answers
// no round trip, before.
struct Ibus {
    std::chrono::microseconds work;
    std::chrono::microseconds latency;
    std::chrono::microseconds stall{0};
};

std::string ThroughIbus(const SessionKeyboard& keyboard, const UinputTyper::Options& options,
                        const Cp1252String& keyString, Ibus ibus) {
    struct Frame {
        PacingClock::TimePoint due;
        std::vector<input_event> events;
    };
    std::vector<Frame> frames;
    std::unique_ptr<RecordingTyper> typing;
    PacingClock::TimePoint ibusDone{};
    PacingClock::TimePoint stallEnds{};
    UinputTyper::Options withShell = options;
    if (options.device.inputMethod.roundTrip)
        withShell.device.inputMethod.roundTrip = [&] {
            typing->clock.SleepUntil(std::max(typing->clock.Now(), stallEnds) + 1ms);
        };
    typing = std::make_unique<RecordingTyper>(keyboard, withShell, [&](const input_event* e, std::size_t n) {
        const auto now = std::max(typing->clock.Now(), stallEnds);
        const bool modifier = std::any_of(e, e + n, [&](const input_event& event) {
            return event.type == EV_KEY && typing->Typer().Layout().IsModifierKey(event.code);
        });
        PacingClock::TimePoint due = now;
        if (!modifier) {
            ibusDone = std::max(now, ibusDone) + ibus.work;
            due = ibusDone + ibus.latency;
        }
        frames.push_back({due, {e, e + n}});
    });
    stallEnds = typing->clock.Now() + ibus.stall;
    typing->Type(keyString);
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.due < b.due; });
    SessionDecoder decoder(keyboard);
    for (const Frame& frame : frames) decoder.Feed(frame.events.data(), frame.events.size());
    return decoder.Text();
}

SessionKeyboard German(bool ibus) {
    SessionKeyboard keyboard;
    keyboard.layouts = {{"de", ""}};
    keyboard.ibusInKeyPath = keyboard.unicodeInput = ibus;
    return keyboard;
}

// Capitals, AltGr characters and small letters between them keep their
// modifiers where IBus answers later than the compositor takes modifier
// changes, also after a long run of small letters that IBus is still busy
// with, as long as IBus is no slower than the pacing allows for.
TEST(UinputPacing, WhereIbusTakesTheKeysModifierChangesWaitForItsAnswer) {
    const std::string texts[] = {
        "Grüße aus Köln, ÄÖÜ € @ HeLLo WoRLD aBcDeF",
        "a long run of small letters that ibus takes a while over, and then Capitals @ the End",
    };
    const Ibus ibuses[] = {{0us, 1ms}, {1ms, 2ms}, {UinputTyper::IbusPerEvent, UinputTyper::IbusSettle}};
    const UinputTyper::Options unpaced = UinputTyper::OptionsFor(German(false), "C");
    const UinputTyper::Options paced = UinputTyper::OptionsFor(German(true), "C");
    EXPECT_EQ(paced.device.settleAfterCreate, UinputTyper::IbusSettleAfterCreate);
    EXPECT_LT(unpaced.device.settleAfterCreate, UinputTyper::IbusSettleAfterCreate);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Cp1252String keyString(*Utf8ToCp1252(text));
        EXPECT_NE(ThroughIbus(German(true), unpaced, keyString, {1ms, 2ms}), text) << "the model shows the loss";
        for (const Ibus& ibus : ibuses) {
            SCOPED_TRACE(std::to_string(ibus.work.count()) + " us a key event, " +
                         std::to_string(ibus.latency.count()) + " us until the key arrives");
            EXPECT_EQ(ThroughIbus(German(true), paced, keyString, ibus), text);
        }
    }
}

// Where the Shell's main loop can be waited for, a modifier change waits
// as long as the loop is busy; a time of the typer's own alone cannot
// know.
TEST(UinputPacing, AModifierChangeWaitsForTheShellsBusyLoop) {
    const std::string text = "aBcD HeLLo Köln € @";
    const Cp1252String keyString(*Utf8ToCp1252(text));
    UinputTyper::Options options = UinputTyper::OptionsFor(German(true), "C");
    options.device.inputMethod = {UinputTyper::ShellIbusPerEvent, UinputTyper::ShellIbusSettle, [] {}};
    UinputTyper::Options timeOnly = options;
    timeOnly.device.inputMethod.roundTrip = nullptr;
    for (const auto stall : {0ms, 30ms, 300ms}) {
        SCOPED_TRACE(std::to_string(stall.count()) + " ms busy");
        EXPECT_EQ(ThroughIbus(German(true), options, keyString, {1ms, 8ms, stall}), text);
    }
    EXPECT_NE(ThroughIbus(German(true), timeOnly, keyString, {1ms, 8ms, 300ms}), text) << "the model shows the loss";
}

// Keys that need no change of modifier go out at once through IBus too
// (a chord's output, a text of small letters); without IBus nothing waits
// at all.
TEST(UinputPacing, OnlyAModifierChangeWaitsForIbus) {
    const struct {
        bool ibus;
        const char* text;
    } cases[] = {
        {true, "a line of small letters and spaces, long enough for any burst"},
        {true, "grüße 123"},
        {false, "Köln € HeLLo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UinputTyper::Options options = UinputTyper::OptionsFor(German(c.ibus), "C");
        options.device.pacing = {1000, 0us};  // the kernel's pacing aside
        RecordingTyper typing(German(c.ibus), options);
        const auto start = typing.clock.Elapsed();
        typing.Type(Utf8ToCp1252(c.text).value());
        EXPECT_EQ(typing.clock.Elapsed() - start, 0us);
    }
}

TEST(EventPacer, LetsABurstGoAtOnceThenOneEventPerStep) {
    FakeClock clock;
    EventPacer pacer({4, 500us}, clock);
    pacer.Wait(2);
    pacer.Wait(2);
    EXPECT_EQ(clock.Elapsed(), 0us);  // the burst
    pacer.Wait(2);
    EXPECT_EQ(clock.Elapsed(), 1000us);
    pacer.Wait(1);
    EXPECT_EQ(clock.Elapsed(), 1500us);
    clock.SleepUntil(clock.Now() + 10ms);  // idle: the burst is back, no more
    const auto idle = clock.Elapsed();
    pacer.Wait(4);
    EXPECT_EQ(clock.Elapsed(), idle);
    pacer.Wait(1);
    EXPECT_EQ(clock.Elapsed(), idle + 500us);
}

// An unbroken stream slows down by the same step after every event; a
// pause long enough for the pacer to catch up starts a new stream at the
// first rate.
TEST(EventPacer, SlowsAnUnbrokenStreamDownAndStartsAfreshAfterAPause) {
    FakeClock clock;
    EventPacer pacer({2, 100us, 10us}, clock);
    pacer.Wait(2);
    EXPECT_EQ(clock.Elapsed(), 0us);  // the burst
    pacer.Wait(1);  // 100 + 100 + 120, less the burst's 200
    EXPECT_EQ(clock.Elapsed(), 120us);
    pacer.Wait(1);
    EXPECT_EQ(clock.Elapsed(), 250us);
    clock.SleepUntil(clock.Now() + 10ms);
    const auto idle = clock.Elapsed();
    pacer.Wait(2);
    pacer.Wait(1);
    EXPECT_EQ(clock.Elapsed(), idle + 120us);
}

}  // namespace
}  // namespace drev
