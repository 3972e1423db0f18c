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
#include "typing_bench.h"
#include "wlsupport/random_text.h"
#include "wlsupport/sway_server.h"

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

std::vector<std::string> Utf8Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (char c : text) {
        if ((c & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
        characters.back() += c;
    }
    return characters;
}

// How many of the expected characters arrived in order (the longest common
// subsequence): a lost character costs one, not all that follow it.
std::size_t InOrder(const std::vector<std::string>& expected, const std::vector<std::string>& typed) {
    std::vector<std::size_t> row(typed.size() + 1, 0), previous = row;
    for (const std::string& e : expected) {
        for (std::size_t j = 1; j <= typed.size(); ++j)
            row[j] = e == typed[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], row[j - 1]);
        previous = row;
    }
    return previous[typed.size()];
}

struct Outcome {
    double milliseconds;
    std::size_t right;
};

class Bench {
public:
    Bench(SwayServer& server, std::string out) : server_(server), out_(std::move(out)) {}

    // Runs a typing command and waits until the terminal has the text, or
    // until it has stopped growing for 500 ms after the command ended.
    Outcome Type(const std::vector<std::string>& command, const std::string& text) {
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
            if (ended && Clock::now() - std::max(lastGrowth, endedAt) > std::chrono::milliseconds(500)) break;
            usleep(500);
        }
        const std::string typed = ReadFile(out_).substr(before);
        return {std::chrono::duration<double, std::milli>(lastGrowth - start).count(),
                InOrder(Utf8Characters(text), Utf8Characters(typed))};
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
    drev::test::StopProcess(userKeyboard);

    const std::string example = "a½ü¥b";
    std::printf("(d) \"%s\" on a seat without any keyboard, %d runs\n", example.c_str(), std::min(runs, 5));
    Compare(bench, drevType, example, std::min(runs, 5));
    return 0;
}
