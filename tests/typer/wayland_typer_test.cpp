// The wayland backend against a stand-in for the compositor that records
// the requests: which keys go down and up, the modifier state sent with
// them, and when the keymap changes.
#include "engine/text/cp1252.h"
#include "tests/typer/usupport/fake_clock.h"
#include "platform/typer/wayland/wayland_typer.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace drev {
namespace {

// "+30" key 30 down, "-30" up, "m4" modifiers, "m4g2" with group 2, "keymap".
using Requests = std::vector<std::string>;

struct Record {
    Requests requests;
    std::vector<std::string> keymaps;
    int flushes = 0;
    std::vector<std::size_t> requestsAtSync;  // how many requests were recorded at each round trip
    int failFlush = 0;  // 1-based Flush() that throws
    bool failSync = false;
    // What the kernel says of the clients' sockets, asked each time.
    std::function<std::optional<std::vector<ClientBuffer>>()> clientBuffers = [] { return std::nullopt; };
    std::vector<std::size_t> requestsAtBufferCheck;
};

class RecordingKeyboard final : public VirtualKeyboard {
public:
    RecordingKeyboard(Record& record, bool seatHadKeyboard) : record_(record), seatHadKeyboard_(seatHadKeyboard) {}
    void SendKeymap(const std::string& text) override {
        record_.requests.push_back("keymap");
        record_.keymaps.push_back(text);
    }
    void SendKey(std::uint32_t key, bool pressed) override {
        record_.requests.push_back((pressed ? "+" : "-") + std::to_string(key));
    }
    void SendModifiers(std::uint32_t depressed, std::uint32_t group) override {
        record_.requests.push_back("m" + std::to_string(depressed) + (group != 0 ? "g" + std::to_string(group) : ""));
    }
    void Flush() override {
        if (++record_.flushes == record_.failFlush) throw std::runtime_error("the connection broke");
    }
    void Sync() override {
        record_.requestsAtSync.push_back(record_.requests.size());
        if (record_.failSync) throw std::runtime_error("the compositor refused");
    }
    void ReadEvents() override {}
    bool SeatHadKeyboard() const override { return seatHadKeyboard_; }
    std::optional<std::vector<ClientBuffer>> ClientBuffers() override {
        record_.requestsAtBufferCheck.push_back(record_.requests.size());
        return record_.clientBuffers();
    }

private:
    Record& record_;
    bool seatHadKeyboard_;
};

std::string Down(std::uint32_t key) { return "+" + std::to_string(key); }
std::string Up(std::uint32_t key) { return "-" + std::to_string(key); }
Requests Tap(std::uint32_t key) { return {Down(key), Up(key)}; }
Requests Join(std::initializer_list<Requests> parts) {
    Requests all;
    for (const Requests& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// A modifier key around other requests, with the modifier state it sets
// and the state before it.
Requests Around(std::uint32_t key, unsigned before, unsigned with, const Requests& inner) {
    return Join({{Down(key), "m" + std::to_string(with)}, inner, {Up(key), "m" + std::to_string(before)}});
}
Requests Shifted(std::uint32_t key) { return Around(KEY_LEFTSHIFT, 0, 1, Tap(key)); }

class WaylandTyperTest : public ::testing::Test {
protected:
    std::unique_ptr<WaylandTyper> Open(bool seatHadKeyboard = true, std::chrono::milliseconds settle = {}) {
        std::string error;
        options_.firstKeyboardSettle = settle;
        auto typer =
            WaylandTyper::Open(std::make_unique<RecordingKeyboard>(record_, seatHadKeyboard), options_, error);
        EXPECT_NE(typer, nullptr) << error;
        return typer;
    }
    Requests Type(WaylandTyper& typer, const std::string& keyString) {
        record_.requests.clear();
        const ReadResult read = ReadKeyString(keyString);
        EXPECT_TRUE(read.ok()) << keyString;
        typer.Perform(read.actions);
        return record_.requests;
    }
    Record record_;
    testing::FakeClock clock_;
    WaylandTyper::Options options_ = [this] {
        WaylandTyper::Options options;
        options.clock = &clock_;
        return options;
    }();
};

TEST_F(WaylandTyperTest, KeyStringsBecomeKeysAndModifierStatesInOrder) {
    const struct {
        const char* keyString;
        Requests expected;
    } cases[] = {
        {"", {}},
        {"a", Tap(KEY_A)},
        {"A", Shifted(KEY_A)},
        {"+a", Shifted(KEY_A)},  // Shift held over a letter acts as the Shift key does
        {"+(+a)", Shifted(KEY_A)},
        {"{}}", Shifted(KEY_RIGHTBRACE)},
        {"+", Around(KEY_LEFTSHIFT, 0, 1, {})},
        {"^", Around(KEY_LEFTCTRL, 0, 4, {})},
        {"%(^())", Around(KEY_LEFTALT, 0, 8, Around(KEY_LEFTCTRL, 8, 12, {}))},
        {"%(^(a))", Around(KEY_LEFTALT, 0, 8, Around(KEY_LEFTCTRL, 8, 12, Tap(KEY_A)))},
        {"+(^({LEFT}))", Around(KEY_LEFTSHIFT, 0, 1, Around(KEY_LEFTCTRL, 1, 5, Tap(KEY_LEFT)))},
        {"^(A)", Around(KEY_LEFTCTRL, 0, 4, Around(KEY_LEFTSHIFT, 4, 5, Tap(KEY_A)))},
        {"+{F10}", Around(KEY_LEFTSHIFT, 0, 1, Tap(KEY_F10))},
        {"{UP}{UP}{RIGHT}", Join({Tap(KEY_UP), Tap(KEY_UP), Tap(KEY_RIGHT)})},
        {"{F16}{HELP}{PRTSC}{CLEAR}", Join({Tap(KEY_F16), Tap(KEY_HELP), Tap(KEY_SYSRQ), Tap(KEY_KP5)})},
        {"a\tb\n", Join({Tap(KEY_A), Tap(KEY_TAB), Tap(KEY_B), Tap(KEY_ENTER)})},
        {" THE ", Join({Tap(KEY_SPACE), Shifted(KEY_T), Shifted(KEY_H), Shifted(KEY_E), Tap(KEY_SPACE)})},
    };
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    for (const auto& c : cases) EXPECT_EQ(Type(*typer, c.keyString), c.expected) << "key-string " << c.keyString;
}

// The keymap goes to the compositor once at the start, and again only
// before a key-string with characters it did not have: once for all of
// them, before the first key.
TEST_F(WaylandTyperTest, TheKeymapChangesOnlyForNewCharacters) {
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    ASSERT_EQ(record_.keymaps.size(), 1u);
    EXPECT_EQ(Type(*typer, "\xFC"), Join({{"keymap"}, Tap(84)}));  // ü on the first spare key
    EXPECT_EQ(Type(*typer, "\xDC\xFC"), Join({Shifted(84), Tap(84)}));
    EXPECT_EQ(Type(*typer, "%(\xBD\xA5)"), Join({{"keymap"}, Around(KEY_LEFTALT, 0, 8, Join({Tap(195), Tap(196)}))}));
    EXPECT_EQ(record_.keymaps.size(), 3u);
    EXPECT_NE(record_.keymaps[2].find("onehalf"), std::string::npos);
    EXPECT_NE(record_.keymaps[2].find("yen"), std::string::npos);
}

// More new characters in one key-string than there are spare keys: one
// keymap holds them all, the later ones in other groups, each selected
// with the modifiers held ("+(...)": Shift) for its key alone.
TEST_F(WaylandTyperTest, AKeyStringOfMoreNewCharactersThanSpareKeysNeedsOneKeymap) {
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    std::string keyString = "+(";
    for (int byte = 0xA1; byte <= 0xFF; ++byte) keyString += static_cast<char>(byte);  // 95 characters
    keyString += ")";
    const Requests requests = Type(*typer, keyString);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "keymap"), 1);
    const auto presses = std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r[0] == '+'; });
    EXPECT_EQ(presses, 1 + 95);  // Shift and every character
    std::size_t inOtherGroups = 0;
    for (std::size_t i = 0; i + 3 < requests.size(); ++i) {
        if (requests[i] != "m1g1" && requests[i] != "m1g2" && requests[i] != "m1g3") continue;
        ++inOtherGroups;
        EXPECT_EQ(requests[i + 1][0], '+') << "the group is set just before its key";
        EXPECT_EQ(requests[i + 3], "m1") << "and back to the first just after it";
    }
    EXPECT_GT(inOtherGroups, 0u);
    // Shift's state once when it goes down, then after each other group.
    EXPECT_EQ(static_cast<std::size_t>(std::count(requests.begin(), requests.end(), "m1")), 1 + inOtherGroups);
}

// A long text goes at a steady pace after a burst, slowing as it goes on,
// and waits for the compositor every so many events, between characters:
// never more than that many are on their way.
TEST_F(WaylandTyperTest, ALongTextIsPacedAndWaitsForTheCompositorBetweenCharacters) {
    options_.pacing = {64, std::chrono::microseconds(100), std::chrono::nanoseconds(10)};
    options_.eventsPerRoundTrip = 128;
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    record_.requestsAtSync.clear();
    const auto start = clock_.Elapsed();
    const Requests requests = Type(*typer, std::string(1000, 'A'));  // 6000 requests, 4000 of them keys
    EXPECT_EQ(requests.size(), 6000u);
    std::size_t last = 0;
    for (const std::size_t at : record_.requestsAtSync) {
        EXPECT_EQ(at % 6, 0u) << "a round trip inside a character";
        EXPECT_LE(at - last, 6u * 128 / 4) << "more than 128 key events between round trips";
        last = at;
    }
    EXPECT_GE(record_.requestsAtSync.size(), 4000u / 128);
    // Each capital paced as its key alone, 2000 events at 100 us, each one
    // 10 ns slower than the last, less the burst.
    const auto expected = std::chrono::microseconds(2000 * 100 + 10 * 2000 * 1999 / 2 / 1000 - 64 * 100);
    EXPECT_NEAR(static_cast<double>((clock_.Elapsed() - start).count()), static_cast<double>(expected.count()), 400.0);
}

// The slowdown follows the line an application lays out, not the whole
// text: lines of text take a time that grows with their number, while one
// line twice as long takes more than twice as long.
TEST_F(WaylandTyperTest, EachLineEndStartsThePaceAfresh) {
    options_.pacing = {64, std::chrono::microseconds(100), std::chrono::nanoseconds(100)};
    const auto timeFor = [&](const std::string& keyString) {
        testing::FakeClock clock;
        options_.clock = &clock;
        auto typer = Open();
        typer->Perform(ReadKeyString(keyString).actions);
        return static_cast<double>(clock.Elapsed().count());
    };
    std::string line(200, 'a');
    line += '\n';
    std::string tenLines;
    for (int i = 0; i < 10; ++i) tenLines += line;
    // Ten more lines always cost the same.
    const double ten = timeFor(tenLines), twenty = timeFor(tenLines + tenLines),
                 thirty = timeFor(tenLines + tenLines + tenLines);
    EXPECT_NEAR(thirty - twenty, twenty - ten, 0.001 * ten);
    const double oneLine = timeFor(std::string(2000, 'a')), oneLineTwiceAsLong = timeFor(std::string(4000, 'a'));
    EXPECT_GT(oneLineTwiceAsLong, 2.5 * oneLine);
}

// Past the pace's ceiling a line takes time in proportion to its length,
// where nothing tells how far the client the keys go to has read: the
// kernel does not tell, or the client is out of sight (in a network
// namespace of its own), while another client's socket is seen.
TEST_F(WaylandTyperTest, WithoutWordOfTheClientALongLineSlowsOnlyUpToTheCeiling) {
    options_.pacing = {64, std::chrono::microseconds(100), std::chrono::nanoseconds(100),
                       std::chrono::microseconds(300)};
    options_.watchedPerEvent = std::chrono::microseconds(100);
    struct Case {
        const char* name;
        std::optional<std::vector<ClientBuffer>> buffers;
    };
    for (const Case& c : {Case{"the kernel does not tell", std::nullopt},
                          Case{"the client is out of sight", std::vector<ClientBuffer>{{5, 0.0}}}}) {
        SCOPED_TRACE(c.name);
        record_.clientBuffers = [&] { return c.buffers; };
        const auto timeFor = [&](std::size_t characters) {
            testing::FakeClock clock;
            options_.clock = &clock;
            auto typer = Open();
            typer->Perform(ReadKeyString(std::string(characters, 'a')).actions);
            return static_cast<double>(clock.Elapsed().count());
        };
        // 2,000 events reach the ceiling: each 1,000 characters after cost 2,000 events at 300 us.
        const double four = timeFor(4000), six = timeFor(6000), eight = timeFor(8000);
        EXPECT_NEAR(eight - six, 2000.0 * 300 * 2, 1.0);
        EXPECT_NEAR(six - four, eight - six, 1.0);
    }
    record_.clientBuffers = [] { return std::nullopt; };
}

// A client of the compositor as the kernel shows it: it reads the requests
// sent to it one after another, each taking longer than the last (a text
// entry laying out a growing line); its socket holds `capacity` of them.
struct ModelClient {
    Record& record;
    testing::FakeClock& clock;
    std::chrono::nanoseconds firstCost, growth;
    // Or it reads everything sent so far once every `readEvery`, handling
    // it all before it reads again (a terminal once a frame; an entry far
    // into a long line).
    std::chrono::nanoseconds readEvery{};
    double capacity = 1000;
    std::size_t read = 0;
    std::chrono::nanoseconds readUntil{};  // when it has read `read` requests
    double fullest = 0;

    std::vector<ClientBuffer> Buffers() {
        const std::chrono::nanoseconds now = clock.Elapsed();
        const std::size_t sent = record.requests.size();
        if (readEvery.count() > 0) {
            if (now >= readUntil + readEvery) {
                read = sent;
                readUntil = now;
            }
        } else {
            if (read == sent) readUntil = std::max(readUntil, now);
            while (read < sent && readUntil + firstCost + growth * static_cast<long>(read) <= now)
                readUntil += firstCost + growth * static_cast<long>(read++);
        }
        const double fill = static_cast<double>(sent - read) / capacity;
        fullest = std::max(fullest, fill);
        return {{7, fill}};
    }
};

// Where the kernel tells how full each client's socket is, the typer waits
// while one is full: a client whose work grows along the line is never
// cut off, however slow it gets, and a quick one gets the line at a pace
// that stays the same however long the line.
TEST_F(WaylandTyperTest, TheTyperWaitsWhileAClientsSocketIsFull) {
    // Watched, the pace is `watchedPerEvent`, with no slowdown; until the
    // client is seen taking the keys, the unwatched pace, which slows.
    options_.pacing = {64, std::chrono::microseconds(100), std::chrono::nanoseconds(10)};
    options_.watchedPerEvent = std::chrono::microseconds(100);
    options_.fullBuffer = 0.125;
    options_.eventsPerBufferCheck = 32;
    struct Case {
        const char* name;
        std::chrono::nanoseconds firstCost, growth, readEvery;
    };
    for (const Case& c :
         {Case{"quick", {}, {}, std::chrono::milliseconds(5)},
          Case{"slower along the line", std::chrono::microseconds(20), std::chrono::nanoseconds(50), {}},
          Case{"reading every 2 s", {}, {}, std::chrono::seconds(2)}}) {
        SCOPED_TRACE(c.name);
        const auto run = [&](std::size_t characters) {
            testing::FakeClock clock;
            options_.clock = &clock;
            ModelClient client{record_, clock, c.firstCost, c.growth, c.readEvery};
            record_.requests.clear();
            record_.clientBuffers = [&] { return std::optional(client.Buffers()); };
            auto typer = Open();
            typer->Perform(ReadKeyString(std::string(characters, 'a')).actions);
            EXPECT_LE(client.fullest, 0.25) << characters << " characters";
            record_.clientBuffers = [] { return std::nullopt; };
            return static_cast<double>(clock.Elapsed().count());
        };
        const double three = run(3000), six = run(6000);
        if (c.readEvery > std::chrono::seconds(1)) continue;
        if (c.growth.count() == 0) {
            // Two events of 100 us a character, less the burst.
            EXPECT_NEAR(six - three, 3000.0 * 200, 1.0);
        } else {
            // The client's own work: 2n requests at 20 us, and 50 ns more for each.
            const auto work = [](double requests) { return requests * 20 + 0.05 * requests * requests / 2; };
            EXPECT_GE(six, 0.75 * work(12000));
            EXPECT_LE(six, 1.25 * work(12000));
        }
    }
}

// Of clients that read nothing, the one the keys go to (its socket grows
// while they go) is waited for once, for `stuckClient`, in a key-string;
// another (a stopped program), full from before, not at all.
TEST_F(WaylandTyperTest, OnlyAClientTheKeysGoToIsWaitedFor) {
    options_.pacing.burstEvents = 64;
    // Until the client is seen taking the keys, the same pace unwatched.
    options_.pacing.perEvent = options_.watchedPerEvent = std::chrono::microseconds(100);
    options_.pacing.slowdownPerEvent = {};
    options_.stuckClient = std::chrono::milliseconds(500);
    const auto steady = std::chrono::microseconds(4000 * 100);  // 2,000 characters
    struct Case {
        const char* name;
        bool takesTheKeys;
        std::chrono::microseconds waited;
    };
    for (const Case& c : {Case{"another client", false, {}}, Case{"the one typed into", true, std::chrono::milliseconds(500)}}) {
        SCOPED_TRACE(c.name);
        testing::FakeClock clock;
        options_.clock = &clock;
        record_.requests.clear();
        // A socket that fills as the keys go and is read only between
        // key-strings, or one full from the start while the keys go to a
        // quick client, which reads them at every other look.
        record_.clientBuffers = [&] {
            const std::size_t sent = record_.requests.size();
            const double fill = c.takesTheKeys ? std::min(0.9, static_cast<double>(sent) / 1000) : 0.9;
            const double quick = c.takesTheKeys ? 0.0 : static_cast<double>(sent / 32 % 2) * 0.01;
            return std::optional(std::vector<ClientBuffer>{{3, fill}, {4, quick}});
        };
        auto typer = Open();
        for (int keyString = 0; keyString < 2; ++keyString) {
            record_.requests.clear();
            const auto start = clock.Elapsed();
            typer->Perform(ReadKeyString(std::string(2000, 'a')).actions);
            const auto took = clock.Elapsed() - start;
            // The steady pace, less a burst at the start and one after a wait.
            EXPECT_GE(took, c.waited + steady - std::chrono::microseconds(2 * 64 * 100)) << "key-string " << keyString;
            EXPECT_LE(took, c.waited + steady + std::chrono::milliseconds(10)) << "key-string " << keyString;
        }
    }
    record_.clientBuffers = [] { return std::nullopt; };
}

// A chord's key-string goes out without a look at the clients' sockets,
// and so without a wait for any; a long one is looked at every so many
// events past the burst.
TEST_F(WaylandTyperTest, OnlyTextsLongerThanTheBurstLookAtTheClientsSockets) {
    options_.pacing.burstEvents = 64;
    options_.eventsPerBufferCheck = 32;
    record_.clientBuffers = [] { return std::optional(std::vector<ClientBuffer>{}); };
    auto typer = Open();
    record_.requestsAtBufferCheck.clear();
    Type(*typer, "Hello, World! 123");
    EXPECT_TRUE(record_.requestsAtBufferCheck.empty());
    Type(*typer, std::string(1000, 'a'));
    ASSERT_FALSE(record_.requestsAtBufferCheck.empty());
    EXPECT_GE(record_.requestsAtBufferCheck.front(), 64u);
    EXPECT_NEAR(static_cast<double>(record_.requestsAtBufferCheck.size()), (2000.0 - 64) / 32, 2.0);
}

// More new characters than the keymap has places (CJK, beyond Windows-1252):
// those given away before their turn get a place again on the way, with
// the modifiers held said again after each new keymap, which starts with
// none.
TEST_F(WaylandTyperTest, MoreNewCharactersThanPlacesChangeTheKeymapOnTheWay) {
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    std::string keyString = "+(";
    for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) AppendUtf8(keyString, c);
    keyString += ")";
    record_.requests.clear();
    const ReadResult read = ReadUnicodeKeyString(keyString);
    ASSERT_TRUE(read.ok());
    typer->Perform(read.actions);
    const Requests& requests = record_.requests;
    EXPECT_GT(std::count(requests.begin(), requests.end(), "keymap"), 1);
    const auto presses = std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r[0] == '+'; });
    EXPECT_EQ(presses, 1 + 200);  // Shift and every character
    const auto afterKeymap = std::adjacent_find(requests.begin() + 1, requests.end(), [](const auto& a, const auto& b) {
        return a == "keymap" && b != "m1";
    });
    EXPECT_EQ(afterKeymap, requests.end()) << "a keymap in the group without Shift said again";
    EXPECT_NE(record_.keymaps.back().find("U4EC7"), std::string::npos) << "the last character's keysym";
}

// What an application makes of the requests: each keymap compiled as it
// comes, the modifier state and group as sent, and the keysym of each key
// pressed that is no modifier.
std::vector<xkb_keysym_t> AsReceived(const Record& record) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(nullptr, xkb_keymap_unref);
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(nullptr, xkb_state_unref);
    std::size_t keymaps = 0;
    std::vector<xkb_keysym_t> keysyms;
    for (const std::string& request : record.requests) {
        if (request == "keymap") {
            keymap.reset(xkb_keymap_new_from_string(context.get(), record.keymaps.at(keymaps++).c_str(),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
            state.reset(keymap ? xkb_state_new(keymap.get()) : nullptr);
        } else if (request[0] == 'm' && state) {
            const std::size_t g = request.find('g');
            const auto depressed = static_cast<unsigned>(std::stoul(request.substr(1, g)));
            const auto group = g == std::string::npos ? 0u : static_cast<unsigned>(std::stoul(request.substr(g + 1)));
            xkb_state_update_mask(state.get(), depressed, 0, 0, 0, 0, group);
        } else if (request[0] == '+' && state) {
            const auto key = static_cast<std::uint32_t>(std::stoul(request.substr(1)));
            if (key != KEY_LEFTSHIFT && key != KEY_LEFTCTRL && key != KEY_LEFTALT)
                keysyms.push_back(xkb_state_key_get_one_sym(state.get(), key + 8));
        }
    }
    return keysyms;
}

// 1,000 different characters in one key-string, seven times what one
// keymap holds: a keymap for each batch of about 148, not one for each
// character past the first batch, and each character arrives as given
// with the keymap in effect when its key comes. A keymap costs as much
// time at the end of a long text as at its start.
TEST_F(WaylandTyperTest, AThousandDifferentCharactersTakeAKeymapPerBatchAndArriveAsGiven) {
    options_.pacing = {64, std::chrono::microseconds(100), std::chrono::nanoseconds(10)};
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    std::string keyString;
    std::vector<xkb_keysym_t> expected;
    for (char32_t c = 0x4E00; c < 0x4E00 + 1000; ++c) {
        AppendUtf8(keyString, c);
        expected.push_back(0x1000000 + c);
    }
    const ReadResult read = ReadUnicodeKeyString(keyString);
    ASSERT_TRUE(read.ok());
    typer->Perform(read.actions);
    const std::size_t keymaps = record_.keymaps.size() - 1;  // the first one is the start's
    const std::size_t perKeymap = WaylandKeymap::SpareKeyCount();
    EXPECT_EQ(keymaps, (1000 + perKeymap - 1) / perKeymap);
    EXPECT_EQ(AsReceived(record_), expected);
}

// A keymap is paced as so many events at the steady rate: it costs as
// much late in a long stream as at its start, and the events after it go
// at the pace they would have without it.
TEST(EventPacerTest, WorkBesideTheEventsCostsTheSameAtAnyPointOfTheStream) {
    const EventPacer::Limits limits{0, std::chrono::microseconds(100), std::chrono::nanoseconds(10)};
    const auto cost = [&](std::size_t eventsBefore, bool withKeymap) {
        testing::FakeClock clock;
        EventPacer pacer(limits, clock);
        pacer.Wait(eventsBefore);
        const auto before = clock.Elapsed();
        if (withKeymap) pacer.WaitAsFor(64);
        pacer.Wait(1);
        return clock.Elapsed() - before;
    };
    for (const std::size_t before : {1u, 10000u}) {
        const auto keymap = cost(before, true) - cost(before, false);
        EXPECT_EQ(keymap, std::chrono::microseconds(64 * 100)) << "after " << before << " events";
    }
}

// The connection breaking in the middle of a key-string: the error goes on
// to the caller, and what was down goes up first.
TEST_F(WaylandTyperTest, AFailureWhileTypingReleasesWhatIsDown) {
    auto typer = Open();
    ASSERT_NE(typer, nullptr);
    record_.requests.clear();
    record_.failFlush = record_.flushes + 3;  // after "+(", "^(" and "a"
    EXPECT_THROW(typer->Perform(ReadKeyString("+(^(ab))").actions), std::runtime_error);
    EXPECT_EQ(record_.requests,
              Join({{Down(KEY_LEFTSHIFT), "m1", Down(KEY_LEFTCTRL), "m5"}, Tap(KEY_A),
                    {Up(KEY_LEFTCTRL), Up(KEY_LEFTSHIFT), "m0"}}));
    EXPECT_EQ(Type(*typer, "a"), Tap(KEY_A)) << "the typer goes on from nothing held";
}

TEST_F(WaylandTyperTest, ACompositorThatRefusesTheKeyboardGivesItsReason) {
    record_.failSync = true;
    std::string error;
    EXPECT_EQ(WaylandTyper::Open(std::make_unique<RecordingKeyboard>(record_, true), {}, error), nullptr);
    EXPECT_EQ(error, "the compositor refused");
}

// On a seat that had no keyboard, the first key waits until applications
// can have asked for the new one.
TEST_F(WaylandTyperTest, TheFirstKeyOnANewSeatKeyboardWaitsForTheApplications) {
    const auto settle = std::chrono::milliseconds(150);
    auto typer = Open(false, settle);
    ASSERT_NE(typer, nullptr);
    const auto start = WaylandTyper::Clock::now();
    EXPECT_EQ(Type(*typer, "a"), Tap(KEY_A));
    EXPECT_GE(WaylandTyper::Clock::now() - start, settle - std::chrono::milliseconds(5));
}

}  // namespace
}  // namespace drev
