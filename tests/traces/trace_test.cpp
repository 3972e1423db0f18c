// The trace reader: what a line means, and the first fault that refuses
// the whole trace.
#include "trace.h"

#include <gtest/gtest.h>

#include <string>
#include <ostream>

namespace drev::replay {
namespace {

// Keys of a line as six characters, A to F: '.' open, 'X' closed, 'b' bouncing.
std::string Shown(const TraceLine& line) {
    std::string shown;
    for (Contact c : line.keys) shown += c == Contact::Open ? '.' : c == Contact::Closed ? 'X' : 'b';
    return shown;
}

// A case is listed by its trace text on one line: line ends as "/", other
// characters outside the trace alphabet as "_".
void PrintTraceText(const char* text, std::ostream* out) {
    for (const char* c = text; *c != '\0'; ++c) {
        const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                           *c == '*' || *c == '-' || *c == '#' || *c == ' ';
        *out << (*c == '\n' ? '/' : plain ? *c : '_');
    }
}

struct GoodCase {
    const char* text;
    std::vector<std::string> lines;  // "keys repeat @line"
};

void PrintTo(const GoodCase& testCase, std::ostream* out) { PrintTraceText(testCase.text, out); }

class GoodTraceTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodTraceTest, ReadsEveryTick) {
    const auto result = ParseTrace(GetParam().text);
    ASSERT_TRUE(result.ok()) << result.error->lineNumber << ": " << result.error->message;
    std::vector<std::string> lines;
    for (const TraceLine& line : result.trace.lines)
        lines.push_back(Shown(line) + " " + std::to_string(line.repeat) + " @" + std::to_string(line.lineNumber));
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, GoodTraceTest, ::testing::Values(
    GoodCase{"AD\n", {"X..X.. 1 @1"}},
    GoodCase{"DA", {"X..X.. 1 @1"}},                       // any order, no final newline
    GoodCase{"-\n", {"...... 1 @1"}},
    GoodCase{"aBcDeF\n", {"bXbXbX 1 @1"}},
    GoodCase{"AD*20\nAD *20\n-*3\n- *100000\n", {"X..X.. 20 @1", "X..X.. 20 @2", "...... 3 @3", "...... 100000 @4"}},
    GoodCase{"AD*007\n", {"X..X.. 7 @1"}},
    GoodCase{"# comment\n\n   \nBE # Shift chord\n\t-\t\n", {".X..X. 1 @4", "...... 1 @5"}},
    GoodCase{"A#no blank needed\n", {"X..... 1 @1"}},
    GoodCase{"A\r\n-\r\n", {"X..... 1 @1", "...... 1 @2"}},  // CRLF line ends
    GoodCase{"\xEF\xBB\xBF" "A\n", {"X..... 1 @1"}},        // UTF-8 byte order mark
    GoodCase{"# caf\xC3\xA9 in a comment\nF\n", {".....X 1 @2"}},
    GoodCase{"", {}}));

TEST(Trace, TickCountAddsTheRepeats) {
    EXPECT_EQ(ParseTrace("A*3\n-\nB *100000\n").trace.TickCount(), 100004);
    EXPECT_EQ(ParseTrace("# nothing\n").trace.TickCount(), 0);
}

struct BadCase {
    const char* text;
    int lineNumber;
    const char* message;
};

void PrintTo(const BadCase& testCase, std::ostream* out) { PrintTraceText(testCase.text, out); }

class BadTraceTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTraceTest, RefusesTheWholeTraceAtTheFirstFault) {
    const auto result = ParseTrace(GetParam().text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->lineNumber, GetParam().lineNumber);
    EXPECT_EQ(result.error->message, GetParam().message);
    EXPECT_TRUE(result.trace.lines.empty()) << "nothing of a refused trace may run";
}


INSTANTIATE_TEST_SUITE_P(Faults, BadTraceTest, ::testing::Values(
    BadCase{"A\nAG\nZ\n", 2, "unknown key 'G': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"x1\n", 1, "unknown key 'x': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"A\xC3\xA9\n", 1, "unknown key '\xC3\xA9': keys are A to F (held), a to f (bouncing), or - for none"},
    BadCase{"A\x01\n", 1, "unknown key '\\x01': keys are A to F (held), a to f (bouncing), or - for none"},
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
    BadCase{"A*-3\n", 1, "bad repeat count '*-3': write *N with N from 1 to 100000"},
    BadCase{"A*+3\n", 1, "bad repeat count '*+3': write *N with N from 1 to 100000"},
    BadCase{"A*3x\n", 1, "bad repeat count '*3x': write *N with N from 1 to 100000"},
    BadCase{"A*2*3\n", 1, "bad repeat count '*2*3': write *N with N from 1 to 100000"},
    BadCase{"A * 3\n", 1, "bad repeat count '*': write *N with N from 1 to 100000"},
    BadCase{"A B\n", 1, "unexpected 'B' after the keys: a line holds the keys and an optional *N only"},
    BadCase{"A *2 *3\n", 1, "unexpected '*3' after the keys: a line holds the keys and an optional *N only"},
    BadCase{"A*2 x\n", 1, "unexpected 'x' after the keys: a line holds the keys and an optional *N only"}));

}  // namespace
}  // namespace drev::replay
