// The trace reader: what a line means, and the first fault that refuses
// the whole trace.
#include "tools/drev-replay/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <ostream>

namespace drev::replay {
namespace {

// Keys of a run as six characters, A to F: '.' open, 'X' closed, 'b'
// bouncing; then the run's ticks.
std::string Shown(const TraceRun& run) {
    // Keys are numbered from 1, so A and D closed for one tick give "X..X.. 1".
    std::string shown;
    for (int key = 1; key <= 6; ++key) {
        const Contact c = run.keys.Of(key);
        shown += c == Contact::Open ? '.' : c == Contact::Closed ? 'X' : 'b';
    }
    return shown + " " + std::to_string(run.ticks);
}

std::vector<std::string> RunsOf(const Trace& trace) {
    std::vector<std::string> runs;
    // Runs are collected in trace order, so comparing the lists checks order and merging as well
    // as content.
    trace.ForEachRun([&](const TraceRun& run) { runs.push_back(Shown(run)); });
    return runs;
}

// A case is listed by its trace text on one line: line ends as "/", other
// characters outside the trace alphabet as "_".
void PrintTraceText(const char* text, std::ostream* out) {
    // "AD*20\n-\n" is listed as "AD*20/-/". Each byte is judged alone, so a two-byte UTF-8
    // character shows as "__".
    for (const char* c = text; *c != '\0'; ++c) {
        const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                           *c == '*' || *c == '-' || *c == '#' || *c == ' ';
        *out << (*c == '\n' ? '/' : plain ? *c : '_');
    }
}

// An empty list of runs means that the text is accepted and holds no ticks.
struct GoodCase {
    const char* text;
    std::vector<std::string> runs;  // "keys ticks"
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// namespace of GoodCase.
void PrintTo(const GoodCase& testCase, std::ostream* out) { PrintTraceText(testCase.text, out); }

class GoodTraceTest : public ::testing::TestWithParam<GoodCase> {};

// The cases also fix how lines merge. "AD*20" and "AD *20" give one run of 40, and "-*3" with "-
// *100000" gives 100003, more than a single repeat count may say. "A" and "a" stay apart, because
// closed and bouncing are different keys states.
TEST_P(GoodTraceTest, ReadsEveryTick) {
    const auto result = ParseTrace(GetParam().text);
    // The error is read only when the assertion fails, which is when there is one.
    ASSERT_TRUE(result.ok()) << result.error->lineNumber << ": " << result.error->message;
    EXPECT_EQ(RunsOf(result.trace), GetParam().runs);
}

// Lines in a row with the same keys are one run.
INSTANTIATE_TEST_SUITE_P(Lines, GoodTraceTest, ::testing::Values(
    GoodCase{"AD\n", {"X..X.. 1"}},
    GoodCase{"DA", {"X..X.. 1"}},                       // any order, no final newline
    GoodCase{"-\n", {"...... 1"}},
    GoodCase{"aBcDeF\n", {"bXbXbX 1"}},
    GoodCase{"AD*20\nAD *20\n-*3\n- *100000\n", {"X..X.. 40", "...... 100003"}},
    GoodCase{"A\nA\nAD\nA\na\n", {"X..... 2", "X..X.. 1", "X..... 1", "b..... 1"}},
    GoodCase{"AD*007\n", {"X..X.. 7"}},
    GoodCase{"# comment\n\n   \nBE # Shift chord\n\t-\t\n", {".X..X. 1", "...... 1"}},
    GoodCase{"A#no blank needed\n", {"X..... 1"}},
    GoodCase{"A\r\n-\r\n", {"X..... 1", "...... 1"}},  // CRLF line ends
    GoodCase{"\xEF\xBB\xBF" "A\n", {"X..... 1"}},        // UTF-8 byte order mark
    GoodCase{"# caf\xC3\xA9 in a comment\nF\n", {".....X 1"}},
    GoodCase{"", {}}));

TEST(Trace, TickCountAddsTheRepeats) {
    // 3 + 1 + 100000 = 100004; a line without a count is one tick.
    EXPECT_EQ(ParseTrace("A*3\n-\nB *100000\n").trace.TickCount(), 100004u);
    EXPECT_EQ(ParseTrace("# nothing\n").trace.TickCount(), 0u);
}

// A run keeps its ticks in the word of its keys up to 15, in two more words
// from 16 on, and starts again past 2^32 - 1 ticks.
TEST(Trace, KeepsEveryRunAsAppended) {
    // No two neighbours have the same keys, or Append could join them and the sizes would differ.
    // The tick counts stand on both sides of 15 and 16 and of 65535 and 65536, and reach 2^32 - 1,
    // the most one run can hold.
    const std::vector<TraceRun> runs = {
        {{0x01, 0x00}, 1},      {{0x3F, 0x00}, 15},     {{0x00, 0x3F}, 16},
        {{0x15, 0x2A}, 65535},  {{0x00, 0x00}, 65536},  {{0x20, 0x01}, 100000},
        {{0x01, 0x00}, 4294967295u}, {{0x02, 0x00}, 1},
    };
    Trace trace;
    for (const TraceRun& run : runs) trace.Append(run.keys, run.ticks);
    std::vector<TraceRun> kept;
    trace.ForEachRun([&](const TraceRun& run) { kept.push_back(run); });
    // Stops the test here on a mismatch, since the loop below indexes both lists.
    ASSERT_EQ(kept.size(), runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(kept[k].keys, runs[k].keys) << "run " << k;
        EXPECT_EQ(kept[k].ticks, runs[k].ticks) << "run " << k;
    }
}

TEST(Trace, SplitsARunPastFourBillionTicks) {
    std::string text;
    // 42949 of these lines make 4294900000 ticks, which still fits below 2^32. The last line would
    // bring the run to 4295000000, past 4294967295, so its 100000 ticks start a second run with
    // the same keys.
    for (int line = 0; line < 42950; ++line) text += "A*100000\n";
    const auto result = ParseTrace(text);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(RunsOf(result.trace), (std::vector<std::string>{"X..... 4294900000", "X..... 100000"}));
    // The total is itself past 32 bits, so the count must be summed in a wider type than a run's
    // ticks.
    EXPECT_EQ(result.trace.TickCount(), 4295000000u);
}

// However the text arrives in pieces, the reader finds what it finds in the
// whole: the same runs, or the same fault at the same line.
TEST(TraceReader, ReadsTheSameInPiecesOfAnySize) {
    const std::string texts[] = {
        "\xEF\xBB\xBF# start\r\nAD*2\r\n-\nAD*20\nAD\n\n bE *3 # x\nF",
        "A\n-\nA\nB\nAG\nZ\n",
    };
    for (const std::string& text : texts) {
        const auto whole = ParseTrace(text);
        // From single bytes up to the whole text in one piece, so each position in the text is a
        // cut at some size.
        for (std::size_t size = 1; size <= text.size(); ++size) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            TraceReader reader;
            // substr shortens the last piece to what is left. Read returns false once the trace is
            // refused, and Finish then reports the fault.
            for (std::size_t at = 0; at < text.size(); at += size)
                if (!reader.Read(std::string_view(text).substr(at, size))) break;
            const auto pieces = reader.Finish();
            EXPECT_EQ(RunsOf(pieces.trace), RunsOf(whole.trace));
            // Must hold before the errors are compared, since both are dereferenced below.
            ASSERT_EQ(pieces.ok(), whole.ok());
            if (!whole.ok()) {
                EXPECT_EQ(pieces.error->lineNumber, whole.error->lineNumber);
                EXPECT_EQ(pieces.error->message, whole.error->message);
            }
        }
    }
}

// Owns its text, because some cases are built at run time from repeated characters.
struct LimitCase {
    std::string text;
    std::size_t maxBytes;
    long long lineNumber;  // 0: the trace is fine
    const char* message;
};

// Shows sizes instead of the text, which is 3 MiB long in one case.
void PrintTo(const LimitCase& testCase, std::ostream* out) {
    *out << testCase.text.size() << " bytes of at most " << testCase.maxBytes;
}

class TraceLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The cases set two limits against each other and against other faults. A text of exactly maxBytes
// passes, and one byte more is refused at the line where the limit falls. A bad key on an earlier
// line is told before the limit, and an overlong line is told even if the whole text is too long
// as well.
TEST_P(TraceLimitTest, RefusesATraceOrLineTooLong) {
    const auto result = ParseTrace(GetParam().text, GetParam().maxBytes);
    if (GetParam().lineNumber == 0) {
        EXPECT_TRUE(result.ok()) << result.error->message;
        return;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->lineNumber, GetParam().lineNumber);
    EXPECT_EQ(result.error->message, GetParam().message);
    // Good lines before the fault must not survive either: with 5 bytes allowed, "A" and "-" are
    // read before the third line is refused.
    EXPECT_TRUE(RunsOf(result.trace).empty());
}

// Exactly MaxLineBytes long, counting the "# " but not a line end, so it passes; one more "x"
// makes it too long, with or without a newline after it.
const std::string LongComment = "# " + std::string(MaxLineBytes - 2, 'x');
// The number is written out here, so a change of MaxLineBytes has to be made in this text too.
const char* const LineTooLong = "the line is longer than 4096 bytes, the most a trace line may have";

INSTANTIATE_TEST_SUITE_P(Limits, TraceLimitTest, ::testing::Values(
    LimitCase{"A\n-\nB\n", 6, 0, ""},                   // exactly the most
    LimitCase{"A\n-\nB\n", 5, 3,
              "the trace goes on past 5 bytes, the most drev-replay reads; split it into shorter traces"},
    LimitCase{"A\n-\n", 4, 0, ""},
    LimitCase{"A\n-\nB", 4, 3,
              "the trace goes on past 4 bytes, the most drev-replay reads; split it into shorter traces"},
    LimitCase{"A\nG\nB\n", 5, 2,                         // a fault before the end is told first
              "unknown key 'G': keys are A to F (held), a to f (bouncing), or - for none"},
    LimitCase{std::string(3u << 20, '-'), 2u << 20, 1, LineTooLong},
    LimitCase{"A\n" + LongComment + "\nB\n", MaxTraceBytes, 0, ""},
    LimitCase{"A\n" + LongComment + "x\nB\n", MaxTraceBytes, 2, LineTooLong},
    LimitCase{"A\n" + LongComment + "x", MaxTraceBytes, 2, LineTooLong}));

TEST(TraceReader, StopsAtOnceOnALineThatNeverEnds) {
    TraceReader reader;
    const std::string zeros(1000, '\0');
    // The bound of 100 pieces ends the loop even if the reader never refuses. The count goes up
    // after each Read, so the refused piece is included.
    bool more = true;
    int pieces = 0;
    while (more && pieces < 100) more = reader.Read(zeros), ++pieces;
    EXPECT_FALSE(more);
    // Four pieces make 4000 bytes, still within the limit; the fifth makes 5000. The reader must
    // refuse there, without waiting for a line end.
    EXPECT_EQ(pieces, 5) << "refused once the line is past 4096 bytes";
    const auto result = reader.Finish();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->lineNumber, 1);
    EXPECT_EQ(result.error->message, LineTooLong);
}

// lineNumber counts from 1, and message is the complete text expected, not a part of it.
struct BadCase {
    const char* text;
    int lineNumber;
    const char* message;
};

void PrintTo(const BadCase& testCase, std::ostream* out) { PrintTraceText(testCase.text, out); }

class BadTraceTest : public ::testing::TestWithParam<BadCase> {};

// The cases pin down which fault is told. "fF" names key F twice although one is bouncing and one
// held. "A*2*3" has a bad count, while "A *2 *3" has a good count and then an unexpected word. In
// "A * 3" the blank ends the count, so only "*" is quoted.
TEST_P(BadTraceTest, RefusesTheWholeTraceAtTheFirstFault) {
    const auto result = ParseTrace(GetParam().text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->lineNumber, GetParam().lineNumber);
    EXPECT_EQ(result.error->message, GetParam().message);
    EXPECT_TRUE(RunsOf(result.trace).empty()) << "nothing of a refused trace may run";
}


INSTANTIATE_TEST_SUITE_P(Faults, BadTraceTest, ::testing::Values(
    BadCase{"A\nAG\nZ\n", 2, "unknown key 'G': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"x1\n", 1, "unknown key 'x': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"A\xC3\xA9\n", 1, "unknown key '\xC3\xA9': keys are A to F (held), a to f (bouncing), or - for none"},
    // The message quotes the trace's own bytes; the program shows them escaped.
    BadCase{"A\x01\n", 1, "unknown key '\x01': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"A\xFF\xC3\xA9\n", 1, "unknown key '\xFF': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"ADA\n", 1, "key A is named twice"},
    BadCase{"-\nfF\n", 2, "key F is named twice"},
    BadCase{"A-\n", 1, "'-' means no key and stands alone"},
    BadCase{"--\n", 1, "'-' means no key and stands alone"},
    BadCase{"*3\n", 1, "the keys are missing before the repeat count"},
    BadCase{"A*0\n", 1, "bad repeat count '*0': write *N with N from 1 to 100000"},
    BadCase{"A*100001\n", 1, "bad repeat count '*100001': write *N with N from 1 to 100000"},
    BadCase{"A*99999999999999999999\n", 1,
            "bad repeat count '*99999999999999999999': write *N with N from 1 to 100000"},
    BadCase{"A*\n", 1, "bad repeat count '*': write *N with N from 1 to 100000"},
    BadCase{"A* 5\n", 1, "a blank between '*' and its count '5': write *5, with no blank"},
    BadCase{"A *\t12\n", 1, "a blank between '*' and its count '12': write *12, with no blank"},
    BadCase{"A* x\n", 1, "bad repeat count '*': write *N with N from 1 to 100000"},
    BadCase{"A*-3\n", 1, "bad repeat count '*-3': write *N with N from 1 to 100000"},
    BadCase{"A*+3\n", 1, "bad repeat count '*+3': write *N with N from 1 to 100000"},
    BadCase{"A*3x\n", 1, "bad repeat count '*3x': write *N with N from 1 to 100000"},
    BadCase{"A*2*3\n", 1, "bad repeat count '*2*3': write *N with N from 1 to 100000"},
    BadCase{"A * 3\n", 1, "a blank between '*' and its count '3': write *3, with no blank"},
    BadCase{"A B\n", 1, "unexpected 'B' after the keys: a line holds the keys and an optional *N only"},
    BadCase{"A *2 *3\n", 1, "unexpected '*3' after the keys: a line holds the keys and an optional *N only"},
    BadCase{"A*2 x\n", 1, "unexpected 'x' after the keys: a line holds the keys and an optional *N only"}));

}  // namespace
}  // namespace drev::replay
