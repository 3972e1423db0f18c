// Typing speed and correctness of the wayland backend against wtype, on a
// private headless sway, into a terminal (foot) that copies its raw input
// to a file.
//
//   wayland_typing_bench [--drev-type PATH] [--runs N]
//
// (a) the 100-character text and (b) the 35 Latin-1 symbols, typed by
//     `drev-type --backend wayland TEXT` and by `wtype TEXT`, on a seat that
//     has a keyboard of the user's as a desktop has: the median time from
//     process start to the last character in the terminal, and how many
//     characters arrived (in order, as given) in each run.
// (c) 10,000 random Windows-1252 characters, as (a), at most 2 runs: the
//     typers must pace themselves so that the terminal keeps up.
// (d) the same as (a) on a seat with no keyboard at all, where a typer's
//     keyboard is the seat's first and applications must first ask for it:
//     the example "a½ü¥b".
// (e) 150, 300 and 1,000 different BMP letters, (f) 3,000 random ones, as
//     (a), at most 2 runs: more than one keymap holds.
// (g) two typers at once, each with letters of its own (Greek, Cyrillic).
// (h) one line of 1,000, 3,000, 10,000 and 30,000 random Windows-1252
//     characters, drev-type alone (wtype's 10,000 are in (c)), into the
//     terminal and then each into a new GTK 4 entry, whose work per key
//     grows with its line: the time per character, and whether the entry
//     kept its connection.
#include "bench/typer/typing_bench.h"
#include "tests/typer/wlsupport/random_text.h"
#include "tests/typer/wlsupport/sway_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using drev::test::ReadFile;
using drev::test::SwayServer;
using drev::test::WaitFor;

using drev::bench::InOrder;
using drev::bench::Utf8Characters;

struct Outcome {
    double milliseconds;
    std::size_t right;
};

class Bench {
public:
    Bench(SwayServer& server, std::string out) : server_(server), out_(std::move(out)) {}

    // Runs a typing command and waits until the terminal has the text, or
    // until it has stopped growing for `quiet` after the command ended.
    Outcome Type(const std::vector<std::string>& command, const std::string& text,
                 std::chrono::milliseconds quiet = std::chrono::milliseconds(500)) {
        const std::size_t before = ReadFile(out_).size();
        const auto start = Clock::now();
        const pid_t pid = server_.Spawn(command);
        bool ended = false;
        std::size_t size = before;
        auto lastGrowth = start, endedAt = start;
        while (true) {
            const std::size_t now = ReadFile(out_).size();
            if (now != size) {
                size = now;
                lastGrowth = Clock::now();
            }
            if (!ended && waitpid(pid, nullptr, WNOHANG) == pid) {
                ended = true;
                endedAt = Clock::now();
            }
            if (ended && size >= before + text.size()) break;
            if (ended && Clock::now() - std::max(lastGrowth, endedAt) > quiet) break;
            usleep(500);
        }
        const std::string typed = ReadFile(out_).substr(before);
        return {std::chrono::duration<double, std::milli>(lastGrowth - start).count(),
                InOrder(Utf8Characters(text), Utf8Characters(typed))};
    }

    // Two typing commands started together, each with a text of its own
    // letters; waits as Type does for both texts. The characters of each
    // text that arrived in its order.
    std::pair<Outcome, Outcome> TypeTwo(const std::vector<std::string>& first, const std::string& firstText,
                                        const std::vector<std::string>& second, const std::string& secondText) {
        const std::size_t before = ReadFile(out_).size();
        const auto start = Clock::now();
        const pid_t pids[2] = {server_.Spawn(first), server_.Spawn(second)};
        int running = 2;
        std::size_t size = before;
        auto lastGrowth = start, endedAt = start;
        bool ended[2] = {false, false};
        while (true) {
            const std::size_t now = ReadFile(out_).size();
            if (now != size) {
                size = now;
                lastGrowth = Clock::now();
            }
            for (int i = 0; i < 2; ++i)
                if (!ended[i] && waitpid(pids[i], nullptr, WNOHANG) == pids[i]) {
                    ended[i] = true;
                    --running;
                    endedAt = Clock::now();
                }
            if (running == 0 && size >= before + firstText.size() + secondText.size()) break;
            if (running == 0 && Clock::now() - std::max(lastGrowth, endedAt) > std::chrono::milliseconds(500)) break;
            usleep(500);
        }
        const std::vector<std::string> typed = Utf8Characters(ReadFile(out_).substr(before));
        const auto of = [&](const std::string& text) { return drev::bench::OwnInOrder(text, typed); };
        const double ms = std::chrono::duration<double, std::milli>(lastGrowth - start).count();
        return {{ms, of(firstText)}, {ms, of(secondText)}};
    }

private:
    SwayServer& server_;
    std::string out_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Counts(const std::vector<Outcome>& outcomes) {
    std::string counts;
    for (const Outcome& o : outcomes) counts += " " + std::to_string(o.right);
    return counts;
}

// Both tools on one text, taking turns; prints one line each. drev-type
// gets `keyString` when the text holds characters of the notation.
void Compare(Bench& bench, const std::string& drevType, const std::string& text, int runs,
             const std::string& keyString = {}) {
    std::vector<Outcome> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(bench.Type({drevType, "--backend", "wayland", "--", keyString.empty() ? text : keyString}, text));
        theirs.push_back(bench.Type({"wtype", "--", text}, text));
    }
    const auto times = [](const std::vector<Outcome>& outcomes) {
        std::vector<double> ms;
        for (const Outcome& o : outcomes) ms.push_back(o.milliseconds);
        return ms;
    };
    const std::size_t count = Utf8Characters(text).size();
    std::printf("    drev-type --backend wayland: %8.2f ms; characters right of %zu:%s\n", Median(times(ours)), count,
                Counts(ours).c_str());
    std::printf("    wtype:                       %8.2f ms; characters right of %zu:%s\n", Median(times(theirs)), count,
                Counts(theirs).c_str());
}

// (h): one run of each length, into the terminal whose text is `out`, or
// each into a new GTK 4 entry (one that held a long line stays slower).
// The entry writes its text only when idle: it may be still for seconds
// while it handles the keys of a long line.
void OneLine(SwayServer& server, const std::string& drevType, const std::string& out, bool entry) {
    for (const std::size_t count : {std::size_t{1000}, std::size_t{3000}, std::size_t{10000}, std::size_t{30000}}) {
        const drev::test::LongText text = drev::test::RandomCp1252Text(count, 31);
        const std::string folder = server.Folder() + "/entry-" + std::to_string(count);
        const std::string typedFile = entry ? folder + ".text" : out;
        pid_t receiver = 0;
        if (entry) {
            receiver = server.Spawn({"/usr/bin/python3", GTK4_ENTRY, typedFile, folder + ".log"}, {}, folder + ".out");
            if (!WaitFor([&] { return ReadFile(folder + ".log").find("focus") != std::string::npos; },
                         std::chrono::seconds(20))) {
                std::printf("    the GTK 4 entry did not start\n");
                return;
            }
        }
        Bench bench(server, typedFile);
        const Outcome outcome = bench.Type({drevType, "--backend", "wayland", "--", text.keyString}, text.utf8,
                                           std::chrono::milliseconds(entry ? 20000 : 500));
        const bool connected = !entry || waitpid(receiver, nullptr, WNOHANG) == 0;
        std::printf("    %6zu characters: %8.2f s, %.3f ms a character; characters right: %zu%s\n", count,
                    outcome.milliseconds / 1000, outcome.milliseconds / static_cast<double>(count), outcome.right,
                    connected ? "" : "; the entry was cut off");
        if (entry) drev::test::StopProcess(receiver);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = drev::bench::ParseTypingBenchArguments(argc, argv, "wayland_typing_bench", DREV_TYPE_PATH);
    if (!arguments) return 2;
    const std::string drevType = arguments->drevType;
    const int runs = arguments->runs;
    std::string error;
    auto server = SwayServer::Start(error);
    if (!server) {
        std::fprintf(stderr, "wayland_typing_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string out = server->Folder() + "/terminal.out";
    if (drev::test::StartRawTerminal(*server, out) < 0) {
        std::fprintf(stderr, "wayland_typing_bench: foot did not start\n");
        return 1;
    }
    Bench bench(*server, out);

    const pid_t userKeyboard = server->Spawn({USER_KEYBOARD, "idle"}, {}, server->Folder() + "/user-keyboard.log");
    WaitFor([&] { return ReadFile(server->Folder() + "/user-keyboard.log").find("ready") != std::string::npos; });
    std::printf("(a) the %zu-character text, a seat with the user's keyboard: process start to the last "
                "character in the terminal, median of %d runs\n",
                Utf8Characters(drev::bench::HundredCharacters).size(), runs);
    Compare(bench, drevType, drev::bench::HundredCharacters, runs);
    std::printf("(b) %zu Latin-1 symbols (%s), same seat\n", Utf8Characters(drev::bench::LatinSymbols).size(),
                drev::bench::LatinSymbols);
    Compare(bench, drevType, drev::bench::LatinSymbols, runs);
    const drev::test::LongText longText = drev::test::RandomCp1252Text(10000, 21);
    std::printf("(c) 10,000 random Windows-1252 characters, same seat, %d runs\n", std::min(runs, 2));
    Compare(bench, drevType, longText.utf8, std::min(runs, 2), longText.keyString);
    const int longRuns = std::min(runs, 2);
    for (const std::size_t count : {150u, 300u, 1000u}) {
        std::printf("(e) %zu different BMP letters, same seat, %d runs\n", count, longRuns);
        Compare(bench, drevType, drev::bench::RandomLetters(drev::bench::BmpLetters(), count, 150, true), longRuns);
    }
    std::printf("(f) 3,000 random BMP letters (with repeats), same seat, %d runs\n", longRuns);
    Compare(bench, drevType, drev::bench::RandomLetters(drev::bench::BmpLetters(), 3000, 3000, false), longRuns);
    // Greek and Cyrillic: each text's letters are its own.
    std::string greek, cyrillic;
    for (int i = 0; i < 4; ++i)
        for (char32_t c = 0x3B1; c <= 0x3C9; ++c) drev::AppendUtf8(greek, c);
    for (int i = 0; i < 3; ++i)
        for (char32_t c = 0x430; c <= 0x44F; ++c) drev::AppendUtf8(cyrillic, c);
    std::printf("(g) two typers at once, %zu Greek and %zu Cyrillic letters, same seat, %d runs: until both texts "
                "arrived; characters of each text right\n",
                Utf8Characters(greek).size(), Utf8Characters(cyrillic).size(), std::min(runs, 5));
    std::vector<double> oursTwo, theirsTwo;
    std::string oursTwoRight, theirsTwoRight;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        const auto ours = bench.TypeTwo({drevType, "--backend", "wayland", "--", greek}, greek,
                                        {drevType, "--backend", "wayland", "--", cyrillic}, cyrillic);
        const auto theirs = bench.TypeTwo({"wtype", "--", greek}, greek, {"wtype", "--", cyrillic}, cyrillic);
        oursTwo.push_back(ours.first.milliseconds);
        theirsTwo.push_back(theirs.first.milliseconds);
        oursTwoRight += " " + std::to_string(ours.first.right) + "+" + std::to_string(ours.second.right);
        theirsTwoRight += " " + std::to_string(theirs.first.right) + "+" + std::to_string(theirs.second.right);
    }
    std::printf("    drev-type --backend wayland: %8.2f ms; characters right:%s\n", Median(oursTwo), oursTwoRight.c_str());
    std::printf("    wtype:                       %8.2f ms; characters right:%s\n", Median(theirsTwo),
                theirsTwoRight.c_str());
    drev::test::StopProcess(userKeyboard);

    const std::string example = "a½ü¥b";
    std::printf("(d) \"%s\" on a seat without any keyboard, %d runs\n", example.c_str(), std::min(runs, 5));
    Compare(bench, drevType, example, std::min(runs, 5));

    std::printf("(h) one line of random Windows-1252 characters, drev-type alone, into the terminal\n");
    OneLine(*server, drevType, out, false);
    std::printf("(h) the same, each into a new GTK 4 entry\n");
    OneLine(*server, drevType, out, true);
    return 0;
}
