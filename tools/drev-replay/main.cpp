// drev-replay: the chord engine without a window. Reads a trace of key
// states, runs one poll tick per line and prints every effect as JSON Lines.
#include "replay.h"
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Program = "drev-replay";
constexpr int UsageError = 2;

void PrintHelp() {
    std::cout <<
        "Usage: drev-replay [--indicator-closed] [--typing-test] TRACE\n"
        "Run the DREV chord engine over a trace of key states, one poll tick per\n"
        "line, and print what it types, prints and beeps as JSON Lines.\n"
        "TRACE is a file, or - for standard input.\n"
        "\n"
        "Each trace line names the keys held in one tick: A to F held, a to f\n"
        "bouncing (closed in the first scan pass only), - for none, optionally\n"
        "followed by *N to repeat the line N times (1 to 100000); # starts a comment.\n"
        "\n"
        "Options:\n"
        "  --indicator-closed  the mode indicator is closed at start: status lines\n"
        "                      go to the main window's strip\n"
        "  --typing-test       the typing test's minute runs from the start\n"
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Example: type \"up\" (A and D held two ticks, then released):\n"
        "  printf 'AD*2\\n-\\n' | drev-replay -\n"
        "\n"
        "Exit status: 0 after a complete run, 2 on a bad option or a bad trace.\n";
}

int UsageFault(const std::string& message) {
    std::cerr << Program << ": " << message << "; try '" << Program << " --help'\n";
    return UsageError;
}

std::optional<std::string> ReadAll(const std::string& path) {
    if (path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        return std::move(text).str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

int main(int argc, char** argv) {
    drev::replay::ReplayOptions options;
    std::optional<std::string> tracePath;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--help") { PrintHelp(); return 0; }
        if (!optionsEnded && arg == "--version") {
            std::cout << Program << ' ' << DREV_VERSION << '\n';
            return 0;
        }
        if (!optionsEnded && arg == "--indicator-closed") options.indicatorClosed = true;
        else if (!optionsEnded && arg == "--typing-test") options.typingTest = true;
        else if (!optionsEnded && arg == "--") optionsEnded = true;
        else if (!optionsEnded && arg.size() > 1 && arg.front() == '-')
            return UsageFault("unknown option '" + std::string(arg) + "'");
        else if (tracePath)
            return UsageFault("one TRACE only, but '" + std::string(arg) + "' follows '" + *tracePath + "'");
        else tracePath = std::string(arg);
    }
    if (!tracePath) return UsageFault("missing TRACE (a file, or - for standard input)");

    const auto text = ReadAll(*tracePath);
    if (!text) {
        std::cerr << Program << ": cannot read '" << *tracePath << "': " << std::strerror(errno) << '\n';
        return UsageError;
    }
    const auto parsed = drev::replay::ParseTrace(*text);
    if (!parsed.ok()) {
        std::cerr << *tracePath << ':' << parsed.error->lineNumber << ": " << parsed.error->message << '\n';
        return UsageError;
    }

    std::ios::sync_with_stdio(false);
    drev::replay::Replay(parsed.trace, options, std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
}
