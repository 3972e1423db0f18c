// Typing speed and correctness of the xtest backend against xdotool, in a
// private Xvfb with a recording client that has the focus.
//
//   xtest_typing_bench [--drev-type PATH] [--runs N]
//
// (a) a 100-character text of letters, capitals, digits and punctuation:
//     `drev-type --backend xtest TEXT` and `xdotool type --delay 0 TEXT`,
//     each from process start until the client has seen every KeyRelease;
//     median of N runs, and the ratio.
// (b) a text full of Latin-1 symbols the US keymap lacks: how many
//     characters each tool got right.
// (c) latency of one key-string from TypeKeyString to the client's
//     KeyRelease, median and 99th percentile: a layout character, a
//     remapped one whose binding is in place, and one that needs a new
//     binding each time.
// (d) the same with a key pressed on the PC keyboard ("Xvfb keyboard")
//     before each key-string, which switches the core keyboard between
//     devices: latency, and keymap reads and writes per 200 key-strings,
//     against no switch.
// (e) per layout and locked group: keymap writes per 100 characters of
//     text the keymap has in some group or level (goal 0), and typing
//     time and correctness against xdotool in the same layout.
// (f) the typing sweep, texts the layout lacks: one character, 62 accented
//     letters, 1,000 mixed Windows-1252 characters and 200 random BMP
//     characters on `us`, 100 ASCII characters on `ru` alone; from process
//     start until both the process has ended and the client has seen the
//     last KeyRelease, drev-type against xdotool in the same run, with the
//     characters right in each run.
// (g) long texts, as (f): 150, 300 and 1,000 different BMP letters, 3,000
//     random ones, 10,000 random Windows-1252 characters; on `us` and on
//     `us,ru` (a keymap of two layouts, whose media keys lend fewer groups).
// (h) two typers at once, each with letters the layout lacks (Greek,
//     Cyrillic): drev-type twice against xdotool twice, on `us` and on
//     `us,ru` (where only the Greek letters are lacking).
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"
#include "bench/support/percentile.h"
#include "bench/typer/typing_bench.h"
#include "tests/typer/xsupport/key_recorder.h"
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"
#include "platform/typer/x11/xtest_typer.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using drev::test::KeyRecorder;
using Events = KeyRecorder::Events;
using drev::bench::Percentile;

// Shift to Hyper, AltGr and the other ISO level and group keys, Mode_switch.
bool IsModifierKey(KeySym keysym) {
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Last_Group_Lock) ||
           keysym == XK_Mode_switch;
}

// The characters typed, one per press of a key that is no modifier.
std::vector<std::string> TypedCharacters(const Events& events) {
    std::vector<std::string> typed;
    for (const auto& e : events)
        if (e.press && !IsModifierKey(e.keysym)) typed.push_back(e.text);
    return typed;
}

using drev::bench::InOrder;
using drev::bench::Utf8Characters;

// Runs a program to its end; false if it did not start or failed.
bool Run(std::vector<std::string> args, const std::string& display) {
    return drev::test::Run(std::move(args), {"DISPLAY=" + display}) == 0;
}

struct Outcome {
    double milliseconds;
    std::size_t right;  // characters that arrived as given, in place
    bool complete;      // every character arrived, all keys released
    double untilEnded = 0;  // until the process had ended too
};

// Types `text` with a command and waits until the client has one press per
// character and a release for every press.
Outcome TypeWith(KeyRecorder& recorder, const std::vector<std::string>& command, const std::string& text,
                 const std::string& display) {
    auto expected = Utf8Characters(text);
    recorder.Clear();
    auto start = Clock::now();
    bool ran = Run(command, display);
    const double ended = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Events events = recorder.WaitUntil(
        [&](const Events& e) { return KeyRecorder::AllReleased(e) && TypedCharacters(e).size() >= expected.size(); },
        std::chrono::seconds(3));
    auto typed = TypedCharacters(events);
    Clock::time_point last = events.empty() ? Clock::now() : events.back().at;
    std::size_t right = 0;
    for (std::size_t i = 0; i < std::min(typed.size(), expected.size()); ++i) right += typed[i] == expected[i];
    bool complete = ran && KeyRecorder::AllReleased(events) && typed.size() == expected.size();
    const double lastKey = std::chrono::duration<double, std::milli>(last - start).count();
    return {lastKey, right, complete, std::max(lastKey, ended)};
}

// Two drev-types (or two xdotools) started together, each with a text of
// its own letters, until the client has one press per character of both:
// the time, and the characters of each text that arrived in its order.
struct TwoOutcome {
    double milliseconds;
    std::size_t first, second;
};
TwoOutcome TypeTwoWith(KeyRecorder& recorder, const std::vector<std::string>& first, const std::string& firstText,
                       const std::vector<std::string>& second, const std::string& secondText,
                       const std::string& display) {
    const std::size_t expected = Utf8Characters(firstText).size() + Utf8Characters(secondText).size();
    recorder.Clear();
    const auto start = Clock::now();
    drev::test::ChildProcess one(drev::test::Spawn(first, {"DISPLAY=" + display}, true));
    drev::test::ChildProcess two(drev::test::Spawn(second, {"DISPLAY=" + display}, true));
    one.Signal(0);
    two.Signal(0);
    const double ended = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Events events = recorder.WaitUntil(
        [&](const Events& e) { return KeyRecorder::AllReleased(e) && TypedCharacters(e).size() >= expected; },
        std::chrono::seconds(3));
    const auto typed = TypedCharacters(events);
    const auto of = [&](const std::string& text) { return drev::bench::OwnInOrder(text, typed); };
    const double lastKey =
        events.empty() ? ended : std::chrono::duration<double, std::milli>(events.back().at - start).count();
    return {std::max(lastKey, ended), of(firstText), of(secondText)};
}

// Characters picked at random (seeded, the same every run) from `pool`.
std::string RandomText(const std::vector<std::string>& pool, std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pool[random() % pool.size()];
    return text;
}

std::string Utf8Of(char32_t c) {
    std::string text;
    drev::AppendUtf8(text, c);
    return text;
}

// Printable BMP characters of several scripts and symbol blocks.
std::vector<std::string> BmpPool() {
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x0391, 0x03A1}, {0x03A3, 0x03C9}, {0x0410, 0x044F}, {0x05D0, 0x05EA}, {0x2190, 0x21FF},
        {0x2200, 0x22FF}, {0x3041, 0x3096}, {0x4E00, 0x4FFF}, {0xAC00, 0xAD00}, {0x0100, 0x017F},
    };
    std::vector<std::string> pool;
    for (const auto& [first, last] : blocks)
        for (char32_t c = first; c <= last; ++c) pool.push_back(Utf8Of(c));
    return pool;
}

// Every printable Windows-1252 character.
std::vector<std::string> Cp1252Pool() {
    std::vector<std::string> pool;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F || byte == 0xA0 || byte == 0xAD) continue;
        if (const auto c = drev::Cp1252ToUnicode(static_cast<unsigned char>(byte))) pool.push_back(Utf8Of(*c));
    }
    return pool;
}

struct Latency {
    std::vector<double> microseconds;  // of the key-strings that arrived right
    int wrong = 0;
};

// Latency of TypeKeyString(keyString) until the client reads the last
// release (the Shift key's, for a capital).
Latency Latencies(drev::XTestTyper& typer, KeyRecorder& recorder, const std::vector<std::string>& keyStrings,
                  int runs, drev::test::PhysicalKeyboard* pcKeyboard = nullptr) {
    drev::KeyStringTyper keyTyper(typer);
    Latency latency;
    for (int i = 0; i < runs; ++i) {
        const std::string& keyString = keyStrings[static_cast<std::size_t>(i) % keyStrings.size()];
        if (pcKeyboard) pcKeyboard->TapKeysym(XK_Shift_L);  // its events are no characters
        recorder.Clear();
        auto start = Clock::now();
        keyTyper.TypeKeyString(keyString);
        Events events = recorder.WaitUntil(
            [](const Events& e) { return KeyRecorder::AllReleased(e) && !TypedCharacters(e).empty(); },
            std::chrono::seconds(2));
        auto typed = TypedCharacters(events);
        if (typed.size() != 1 || typed[0] != drev::Cp1252ToUtf8(keyString)) {
            ++latency.wrong;
            continue;
        }
        latency.microseconds.push_back(std::chrono::duration<double, std::micro>(events.back().at - start).count());
    }
    return latency;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = drev::bench::ParseTypingBenchArguments(argc, argv, "xtest_typing_bench", DREV_TYPE_PATH);
    if (!arguments) return 2;
    const std::string drevType = arguments->drevType;
    const int runs = arguments->runs;
    std::string error;
    auto server = drev::test::XvfbServer::Start(error);
    if (!server) {
        std::fprintf(stderr, "xtest_typing_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string display = server->DisplayName();
    auto recorder = KeyRecorder::Start(display, error);
    if (!recorder) {
        std::fprintf(stderr, "xtest_typing_bench: %s\n", error.c_str());
        return 1;
    }

    // (a) 100 characters, none of them reserved in the key-string notation.
    const std::string text = drev::bench::HundredCharacters;
    std::printf("(a) %zu-character text, process start to the last KeyRelease, median of %d runs\n",
                Utf8Characters(text).size(), runs);
    std::vector<double> ours, theirs;
    bool allComplete = true;
    for (int i = 0; i < runs; ++i) {
        Outcome a = TypeWith(*recorder, {drevType, "--backend", "xtest", "--", text}, text, display);
        Outcome b = TypeWith(*recorder, {"xdotool", "type", "--delay", "0", text}, text, display);
        allComplete = allComplete && a.complete && b.complete && a.right == text.size() && b.right == text.size();
        ours.push_back(a.milliseconds);
        theirs.push_back(b.milliseconds);
    }
    double oursMedian = Percentile(ours, 0.5), theirsMedian = Percentile(theirs, 0.5);
    std::printf("    drev-type --backend xtest: %7.2f ms\n", oursMedian);
    std::printf("    xdotool type --delay 0:    %7.2f ms\n", theirsMedian);
    std::printf("    ratio %.2f (goal <= 0.4); both complete and correct every run: %s\n",
                oursMedian / theirsMedian, allComplete ? "yes" : "NO");

    // (b) Latin-1 symbols that the US keymap lacks.
    const std::string symbols = drev::bench::LatinSymbols;
    std::size_t count = Utf8Characters(symbols).size();
    std::printf("(b) %zu Latin-1 symbols the keymap lacks (%s): characters right, each of %d runs\n", count,
                symbols.c_str(), std::min(runs, 5));
    std::string oursRight, theirsRight;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        oursRight += " " + std::to_string(TypeWith(*recorder, {drevType, "--backend", "xtest", "--", symbols},
                                                   symbols, display).right);
        theirsRight += " " + std::to_string(TypeWith(*recorder, {"xdotool", "type", "--delay", "0", symbols},
                                                     symbols, display).right);
    }
    std::printf("    drev-type --backend xtest:%s of %zu\n", oursRight.c_str(), count);
    std::printf("    xdotool type --delay 0:   %s of %zu\n", theirsRight.c_str(), count);

    // (c) One key-string at a time, in process.
    auto typer = drev::XTestTyper::Open(display.c_str(), error);
    if (!typer) {
        std::fprintf(stderr, "xtest_typing_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> fresh;  // more missing characters than spare keycodes
    for (int byte = 0xA1; byte <= 0xFF; ++byte)
        if (byte != 0xD7 && byte != 0xF7) fresh.push_back(std::string(1, static_cast<char>(byte)));
    struct Case {
        const char* what;
        std::vector<std::string> keyStrings;
    } cases[] = {
        {"layout character \"a\"", {"a"}},
        {"remapped \"\xFC\" (binding in place)", {"\xFC"}},
        {"remapped, a new binding every time", fresh},
    };
    const int latencyRuns = 2000;
    std::printf("(c) TypeKeyString to the client's KeyRelease, %d key-strings each\n", latencyRuns);
    for (const Case& c : cases) {
        Latency latency = Latencies(*typer, *recorder, c.keyStrings, latencyRuns);
        std::string what = drev::Cp1252ToUtf8(c.what);
        if (latency.microseconds.empty()) {
            std::printf("    %-40s no key arrived right\n", what.c_str());
            continue;
        }
        std::printf("    %-40s median %6.1f us   99th percentile %7.1f us   (%d wrong)\n", what.c_str(),
                    Percentile(latency.microseconds, 0.5), Percentile(latency.microseconds, 0.99), latency.wrong);
    }
    std::printf("    goals: median 200 us for a layout character, 1000 us for a remapped one\n");
    typer.reset();

    // (d) A key on the PC keyboard before each key-string.
    auto pcKeyboard = drev::test::PhysicalKeyboard::Open(display, error);
    if (!pcKeyboard) {
        std::fprintf(stderr, "xtest_typing_bench: %s\n", error.c_str());
        return 1;
    }
    const int switchRuns = 200;
    std::printf("(d) %d key-strings, each with and without a PC key before it (the core keyboard switches)\n",
                switchRuns);
    for (const char* keyString : {"f", "\xBD"}) {
        for (drev::test::PhysicalKeyboard* before : {static_cast<drev::test::PhysicalKeyboard*>(nullptr),
                                                     pcKeyboard.get()}) {
            // A hold longer than a key-string may take: no binding goes back idle.
            auto switchTyper = drev::XTestTyper::Open(display.c_str(), error, {std::chrono::seconds(3)});
            if (!switchTyper) return 1;
            Latency latency = Latencies(*switchTyper, *recorder, {keyString}, switchRuns, before);
            std::string what = drev::Cp1252ToUtf8(keyString) + (before ? ", PC key before each" : ", no switch");
            const double median = latency.microseconds.empty() ? 0.0 : Percentile(latency.microseconds, 0.5);
            std::printf("    \"%-28s median %6.1f us   keymap reads %zu, writes %zu   (%d wrong)\n",
                        (what + "\"").c_str(), median, switchTyper->KeymapReads(), switchTyper->KeymapWrites(), latency.wrong);
        }
    }

    // (e) Layouts and locked groups.
    struct LayoutRow {
        const char* layouts;
        int group;
        const char* text;  // 100 characters the keymap has in some group or level
    } rows[] = {
        {"us", 0, "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @"},
        {"de", 0, "Zwei Boxk\u00E4mpfer jagen Eva quer \u00FCber den Sylter Deich; \u00C4\u00D6\u00DC\u00DF @ \u20AC \u00B5 \u00B2\u00B3 | \\ 1234567890 yz ok."},
        {"fr", 0, "Portez ce vieux whisky au juge blond qui fume: \u00E0 \u00E7 \u00E9 \u00E8 \u00F9 \u20AC @ # | \\ \u00B2 1234567890 azerty qwerty!"},
        {"us,ru", 0, "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @"},
        {"us,ru", 1, "The Quick Brown Fox, 1984: jumps over 27 lazy dogs! Is it \"true\"? Yes; 3.14 = pi/1 & 5*6 = 30 <ok> @"},
        {"us,ru,de", 0, "Zwei Boxk\u00E4mpfer jagen Eva quer \u00FCber den Sylter Deich; \u00C4\u00D6\u00DC\u00DF @ \u20AC \u00B5 \u00B2\u00B3 | \\ 1234567890 yz ok."},
        {"us,ru,de", 1, "Zwei Boxk\u00E4mpfer jagen Eva quer \u00FCber den Sylter Deich; \u00C4\u00D6\u00DC\u00DF @ \u20AC \u00B5 \u00B2\u00B3 | \\ 1234567890 yz ok."},
        {"us,ru,de", 2, "Zwei Boxk\u00E4mpfer jagen Eva quer \u00FCber den Sylter Deich; \u00C4\u00D6\u00DC\u00DF @ \u20AC \u00B5 \u00B2\u00B3 | \\ 1234567890 yz ok."},
    };
    Display* control = XOpenDisplay(display.c_str());
    const int layoutRuns = std::min(runs, 7);
    std::printf("(e) per layout: keymap writes per 100 characters the keymap has; process start to the last KeyRelease,\n"
                "    median of %d runs, drev-type against xdotool type --delay 0; characters right in the last run\n",
                layoutRuns);
    for (const LayoutRow& row : rows) {
        if (drev::test::Run({"setxkbmap", "-layout", row.layouts}, {"DISPLAY=" + display}) != 0) {
            std::fprintf(stderr, "xtest_typing_bench: setxkbmap -layout %s failed\n", row.layouts);
            return 1;
        }
        XkbLockGroup(control, XkbUseCoreKbd, static_cast<unsigned>(row.group));
        XSync(control, False);
        const std::string layoutText = row.text;
        const std::size_t characters = Utf8Characters(layoutText).size();
        auto inProcess = drev::XTestTyper::Open(display.c_str(), error);
        if (!inProcess) return 1;
        recorder->Clear();
        const std::string braced = drev::test::BracedText(layoutText);
        drev::KeyStringTyper(*inProcess).TypeKeyString(drev::Utf8ToCp1252(braced).value_or(""));
        recorder->WaitUntil(
            [&](const Events& e) { return KeyRecorder::AllReleased(e) && TypedCharacters(e).size() >= characters; },
            std::chrono::seconds(3));
        const double writesPer100 =
            100.0 * static_cast<double>(inProcess->KeymapWrites()) / static_cast<double>(characters);
        inProcess.reset();
        std::vector<double> oursTimes, theirsTimes;
        Outcome a{}, b{};
        for (int i = 0; i < layoutRuns; ++i) {
            a = TypeWith(*recorder, {drevType, "--backend", "xtest", "--", braced}, layoutText, display);
            b = TypeWith(*recorder, {"xdotool", "type", "--delay", "0", layoutText}, layoutText, display);
            oursTimes.push_back(a.milliseconds);
            theirsTimes.push_back(b.milliseconds);
        }
        std::printf("    %-9s group %d: writes %4.1f   drev-type %7.2f ms (%3zu of %zu right)"
                    "   xdotool %7.2f ms (%3zu right)\n",
                    row.layouts, row.group + 1, writesPer100, Percentile(oursTimes, 0.5), a.right, characters,
                    Percentile(theirsTimes, 0.5), b.right);
    }
    XkbLockGroup(control, XkbUseCoreKbd, 0);
    XCloseDisplay(control);

    // (f) The typing sweep.
    struct SweepRow {
        const char* what;
        const char* layout;
        std::string text;
    } sweep[] = {
        {"1 character the layout lacks", "us", "ß"},
        {"62 accented letters", "us", "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸ"},
        {"1,000 mixed Windows-1252", "us", RandomText(Cp1252Pool(), 1000, 1252)},
        {"200 random BMP characters", "us", RandomText(BmpPool(), 200, 200)},
        {"100 ASCII on ru alone", "ru", drev::bench::HundredCharacters},
    };
    const int sweepRuns = std::min(runs, 3);
    std::printf("(f) the typing sweep: process start until it has ended and the last KeyRelease arrived, median of %d\n"
                "    runs, drev-type against xdotool type --delay 0 in the same run; characters right in each run\n",
                sweepRuns);
    // Types a row's text with drev-type and with xdotool by turns, and prints
    // the medians and the characters right in each run.
    const auto compareOn = [&](const SweepRow& row, int rowRuns, bool showLayout) {
        const std::size_t characters = Utf8Characters(row.text).size();
        const std::string braced = drev::test::BracedText(row.text);
        std::vector<double> oursTimes, theirsTimes;
        std::string oursRightCounts, theirsRightCounts;
        for (int i = 0; i < rowRuns; ++i) {
            const Outcome a = TypeWith(*recorder, {drevType, "--backend", "xtest", "--", braced}, row.text, display);
            const Outcome b = TypeWith(*recorder, {"xdotool", "type", "--delay", "0", row.text}, row.text, display);
            oursTimes.push_back(a.untilEnded);
            theirsTimes.push_back(b.untilEnded);
            oursRightCounts += " " + std::to_string(a.right);
            theirsRightCounts += " " + std::to_string(b.right);
        }
        std::printf("    %-30s %-3s drev-type %8.1f ms (right:%s of %zu)   xdotool %8.1f ms (right:%s)\n", row.what,
                    showLayout ? row.layout : "", Percentile(oursTimes, 0.5), oursRightCounts.c_str(), characters,
                    Percentile(theirsTimes, 0.5), theirsRightCounts.c_str());
    };
    for (const SweepRow& row : sweep) {
        drev::test::Run({"setxkbmap", "-layout", row.layout}, {"DISPLAY=" + display});
        compareOn(row, sweepRuns, true);
    }
    drev::test::Run({"setxkbmap", "-layout", "us"}, {"DISPLAY=" + display});

    // (g) Long texts of letters the layout lacks, more than the spare
    // keycodes carry at once.
    const SweepRow longTexts[] = {
        {"150 different BMP letters", "us", drev::bench::RandomLetters(drev::bench::BmpLetters(), 150, 150, true)},
        {"300 different BMP letters", "us", drev::bench::RandomLetters(drev::bench::BmpLetters(), 300, 150, true)},
        {"1,000 different BMP letters", "us", drev::bench::RandomLetters(drev::bench::BmpLetters(), 1000, 150, true)},
        {"3,000 random BMP letters", "us", drev::bench::RandomLetters(drev::bench::BmpLetters(), 3000, 3000, false)},
        {"10,000 random Windows-1252", "us", RandomText(Cp1252Pool(), 10000, 1252)},
    };
    const int longRuns = std::min(runs, 2);
    std::printf("(g) long texts, as (f), median of %d runs\n", longRuns);
    for (const char* layouts : {"us", "us,ru"}) {
        drev::test::Run({"setxkbmap", "-layout", layouts}, {"DISPLAY=" + display});
        std::printf("  on %s\n", layouts);
        for (const SweepRow& row : longTexts) compareOn(row, longRuns, false);
    }

    // (h) Two typers at once, each with letters the layout lacks.
    std::string greek, cyrillic;
    for (int i = 0; i < 4; ++i)
        for (char32_t c = 0x3B1; c <= 0x3C9; ++c) drev::AppendUtf8(greek, c);
    for (int i = 0; i < 3; ++i)
        for (char32_t c = 0x430; c <= 0x44F; ++c) drev::AppendUtf8(cyrillic, c);
    const int twoRuns = std::min(runs, 10);
    for (const char* layouts : {"us", "us,ru"}) {
        drev::test::Run({"setxkbmap", "-layout", layouts}, {"DISPLAY=" + display});
        std::printf("(h) on %s, two typers at once, %zu Greek and %zu Cyrillic letters: until both ended and the last\n"
                    "    KeyRelease arrived, median of %d runs; characters of each text right in each run\n",
                    layouts, Utf8Characters(greek).size(), Utf8Characters(cyrillic).size(), twoRuns);
        std::vector<double> oursTwo, theirsTwo;
        std::string oursTwoRight, theirsTwoRight;
        for (int i = 0; i < twoRuns; ++i) {
            const TwoOutcome a = TypeTwoWith(*recorder, {drevType, "--backend", "xtest", "--", greek}, greek,
                                             {drevType, "--backend", "xtest", "--", cyrillic}, cyrillic, display);
            const TwoOutcome b = TypeTwoWith(*recorder, {"xdotool", "type", "--delay", "0", greek}, greek,
                                             {"xdotool", "type", "--delay", "0", cyrillic}, cyrillic, display);
            oursTwo.push_back(a.milliseconds);
            theirsTwo.push_back(b.milliseconds);
            oursTwoRight += " " + std::to_string(a.first) + "+" + std::to_string(a.second);
            theirsTwoRight += " " + std::to_string(b.first) + "+" + std::to_string(b.second);
        }
        std::printf("    drev-type --backend xtest: %8.1f ms (right:%s)\n", Percentile(oursTwo, 0.5), oursTwoRight.c_str());
        std::printf("    xdotool type --delay 0:    %8.1f ms (right:%s)\n", Percentile(theirsTwo, 0.5),
                    theirsTwoRight.c_str());
    }
    return allComplete ? 0 : 1;
}
