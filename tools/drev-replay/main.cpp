// drev-replay: the chord engine without a window. Reads a trace of key
// states, runs one poll tick per line and prints every effect as JSON Lines.
#include "platform/layouts/layout_files.h"
#include "platform/braille/louis_table.h"
#include "tools/drev-replay/output_buffer.h"
#include "tools/drev-replay/replay.h"
#include "engine/text/shown_text.h"
#include "tools/drev-replay/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Program = "drev-replay";
constexpr int OutputFailed = 1;
// Also returned for a trace, layout or Braille table that cannot be used, as the last lines of the
// help text say.
constexpr int UsageError = 2;

// Takes the stream from main, so that help which cannot be written ends with status 1 through
// Ended, like replay output.
void PrintHelp(std::ostream& out) {
    out <<
        "Usage: drev-replay [--indicator-closed] [--typing-test] [--braille-table TABLE] [--layout LAYOUT] TRACE\n"
        "Run the DREV chord engine over a trace of key states, one poll tick per\n"
        "line, and print what it types, prints and beeps as JSON Lines.\n"
        "TRACE is a file, or - for standard input.\n"
        "\n"
        "Each trace line names the keys held in one tick: A to F held, a to f\n"
        "bouncing (closed in the first scan pass only), - for none, optionally\n"
        "followed by *N to repeat the line N times (1 to 100000); # starts a comment.\n"
        "A line may be up to 4096 bytes long, the whole trace up to 128 MiB. It is\n"
        "checked to its end before the first tick runs.\n"
        "\n"
        "Options:\n"
        "  --indicator-closed  the mode indicator is closed at start: status lines\n"
        "                      go to the main window's strip\n"
        "  --typing-test       the typing test's minute runs from the start\n"
        "  --braille-table TABLE  the Braille mode reads the cells with this liblouis\n"
        "                      table, such as en-ueb-g2.ctb; list: list those that\n"
        "                      serve for six keys; list=all: every table, and why not\n"
        "  --layout LAYOUT     the chords type this layout's cells over the built-in\n"
        "                      ones: a layout's name, a layout file or standard;\n"
        "                      list: list the layouts\n"
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Example: type {UP}, the Up arrow key (A and D held two ticks, then released):\n"
        "  printf 'AD*2\\n-\\n' | drev-replay -\n"
        "\n"
        "Exit status: 0 after a complete run; 1 when the output cannot be written;\n"
        "2 on a bad option, or a trace that cannot be read or is refused.\n";
}

// One line on standard error; what the user gave is shown escaped.
void Say(std::string_view message) { std::cerr << Program << ": " << drev::ShownText(message) << '\n'; }

// Returns the status as well as printing, so that main can report and leave in one statement.
int UsageFault(const std::string& message) {
    Say(message + "; try '" + std::string(Program) + " --help'");
    return UsageError;
}

// Reads the trace through the checking reader, in pieces, so that only the
// compact trace is ever held. False, with errno set, when it cannot be read.
bool ReadTrace(const std::string& path, drev::replay::TraceReader& reader) {
    // Only the exact path - means standard input; a file of that name can still be given as ./-.
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> piece(1 << 16);
    ssize_t got = 0;
    // The loop ends in three ways: read returns 0 at the end of the input, read fails, or the
    // reader refuses what it was given.
    while ((got = read(fd, piece.data(), piece.size())) != 0) {
        // A signal that interrupts read before any data arrived is no failure; the same read is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        // A refusal leaves got positive, so the function still returns true. The caller learns of
        // the fault from reader.Finish(), not from errno.
        if (!reader.Read({piece.data(), static_cast<std::size_t>(got)})) break;
    }
    // Kept before close, which may change errno, and put back afterwards for the caller's message.
    const int readError = got < 0 ? errno : 0;
    if (!standardInput) close(fd);
    errno = readError;
    return readError == 0;
}

// The exit status, once everything written has gone out.
int Ended(std::ostream& out, const drev::replay::OutputBuffer& output, int status) {
    // The flush must come before the check: short output may still sit whole in the buffer, and a
    // full disk or closed pipe shows only when it is written.
    out.flush();
    if (output.error() == 0) return status;
    Say(std::string("cannot write the output: ") + std::strerror(output.error()));
    return OutputFailed;
}

}  // namespace

// Works in a fixed order: options, lists, layout, Braille table, trace, replay. Each step that
// fails returns at once, so no tick runs unless everything before it has succeeded.
int main(int argc, char** argv) {
    // Declared before the stream that uses it, so it is destroyed after that stream.
    drev::replay::OutputBuffer output(STDOUT_FILENO);
    std::ostream out(&output);
    drev::replay::ReplayOptions options;
    std::optional<std::string> tracePath;
    std::optional<std::string> brailleTableName;
    std::optional<std::string> layoutName;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--help") {
            PrintHelp(out);
            return Ended(out, output, 0);
        }
        if (!optionsEnded && arg == "--version") {
            out << Program << ' ' << DREV_VERSION << '\n';
            return Ended(out, output, 0);
        }
        // Both "--braille-table X" and "--braille-table=X" are taken. The first form uses up the
        // next argument whatever it looks like, even one that starts with a dash.
        if (!optionsEnded && (arg == "--braille-table" || arg.starts_with("--braille-table="))) {
            if (arg == "--braille-table" && i + 1 == argc)
                return UsageFault("option '--braille-table' needs a value: a table's file name, list or list=all");
            // 16 is the length of "--braille-table=", so "--braille-table=en-ueb-g2.ctb" gives
            // "en-ueb-g2.ctb". A repeated option replaces the earlier value.
            brailleTableName = arg == "--braille-table" ? std::string(argv[++i]) : std::string(arg.substr(16));
            continue;
        }
        if (!optionsEnded && (arg == "--layout" || arg.starts_with("--layout="))) {
            if (arg == "--layout" && i + 1 == argc)
                return UsageFault("option '--layout' needs a value: a layout's name, a layout file, or list");
            // 9 is the length of "--layout=".
            layoutName = arg == "--layout" ? std::string(argv[++i]) : std::string(arg.substr(9));
            continue;
        }
        // A lone - is not an option, because the unknown-option test asks for more than one
        // character, so it becomes the TRACE. After -- every argument is taken as a TRACE, even
        // one such as --help.
        if (!optionsEnded && arg == "--indicator-closed") options.indicatorClosed = true;
        else if (!optionsEnded && arg == "--typing-test") options.typingTest = true;
        else if (!optionsEnded && arg == "--") optionsEnded = true;
        else if (!optionsEnded && arg.size() > 1 && arg.front() == '-')
            return UsageFault("unknown option '" + std::string(arg) + "'");
        else if (tracePath)
            return UsageFault("one TRACE only, but '" + std::string(arg) + "' follows '" + *tracePath + "'");
        else tracePath = std::string(arg);
    }
    // An option that was not given compares unequal to any string. The lists are handled before
    // the check for a TRACE, so they work without one; if both lists are asked for, only the
    // Braille tables are printed.
    if (brailleTableName == "list" || brailleTableName == "list=all") {
        out << drev::BrailleTableList(brailleTableName == "list=all");
        return Ended(out, output, 0);
    }
    if (layoutName == "list") {
        out << drev::LayoutListText();
        return Ended(out, output, 0);
    }
    if (!tracePath) return UsageFault("missing TRACE (a file, or - for standard input)");
    // The layout and the table are loaded before the trace is read, so a bad name is reported
    // without waiting for standard input.
    if (layoutName) {
        drev::LoadedLayout loaded = drev::LoadNamedLayout(*layoutName);
        if (!loaded.error.empty()) {  // FILE:LINE: what, as a trace's faults
            std::cerr << drev::ShownText(loaded.error) << '\n';
            return UsageError;
        }
        drev::UseLayout(std::move(loaded.layout));
    }
    // Declared outside the if because options keeps only a plain pointer to the table, which must
    // stay alive until Replay has returned.
    drev::LouisTable::Opened brailleTable;
    if (brailleTableName) {
        brailleTable = drev::LouisTable::Open(*brailleTableName);
        if (!brailleTable.table) {
            Say(brailleTable.error);
            return UsageError;
        }
        options.brailleTable = brailleTable.table.get();
    }

    drev::replay::TraceReader reader;
    // False here means the file could not be opened or read; faults in the trace's text come out
    // of Finish below.
    if (!ReadTrace(*tracePath, reader)) {
        const std::string what = *tracePath == "-" ? "standard input" : "'" + *tracePath + "'";
        Say("cannot read " + what + ": " + std::strerror(errno));
        return UsageError;
    }
    const auto parsed = reader.Finish();
    if (!parsed.ok()) {
        // Printed as FILE:LINE: message without the program's name; for standard input the file is
        // shown as -.
        std::cerr << drev::ShownText(*tracePath) << ':' << parsed.error->lineNumber << ": "
                  << drev::ShownText(parsed.error->message) << '\n';
        return UsageError;
    }

    // The returned tick count is not needed here: a run cut short by failed output is noticed by
    // Ended.
    drev::replay::Replay(parsed.trace, options, out);
    return Ended(out, output, 0);
}
