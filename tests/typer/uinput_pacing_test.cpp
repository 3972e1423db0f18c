// Pacing: a long key-string must reach a reader whose buffer holds 64
// events whole, even when the reader only reads every few milliseconds;
// a chord's short key-string must not wait at all.
#include "uinput_typer.h"

#include "cp1252.h"
#include "usupport/evdev_reader.h"
#include "usupport/recording_typer.h"
#include "usupport/session_decoder.h"

#include <gtest/gtest.h>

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
