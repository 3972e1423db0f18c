// drev-replay's JSON Lines: escaping, and one line per effect.
#include "tools/drev-replay/json_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace drev::replay {
namespace {

// Expected values are mostly raw strings, so their backslashes are literal. The control bytes are
// built with explicit lengths, as a NUL would otherwise end the text. DEL is expected escaped too,
// while "/" stays as it is.
TEST(JsonString, EscapesWhatJsonRequiresAndKeepsUtf8) {
    const struct { std::string text, json; } cases[] = {
        {"{UP}", R"("{UP}")"},
        {"", R"("")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\xC3\xBC \xE2\x82\xAC", "\"\xC3\xBC \xE2\x82\xAC\""},  // passed through as UTF-8
        {"/", R"("/")"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

// The tick starts at 0 and each SetTick holds for the effects after it. The whole output is
// compared, so a missing, extra or reordered line fails.
TEST(JsonLinesRecorder, WritesEachEffectWithItsTickAndConvertsToUtf8) {
    std::ostringstream out;
    JsonLinesRecorder recorder(out);
    recorder.PrintLine(Strip::Indicator, " abc  ");
    recorder.SetTick(3);
    recorder.TypeKeyString("\xFC");  // Windows-1252 u with diaeresis
    recorder.TypeKeyString("");
    recorder.TypeUnicodeKeyString("Ж😀");   // as given
    // A lone FF byte is never valid UTF-8. Refused text leaves no line, unlike the empty
    // key-string above, which is written as "".
    recorder.TypeUnicodeKeyString("Ж\xFF");  // refused by the reader: nothing
    recorder.Clear(Strip::Main);
    recorder.PrintLine(Strip::Main, "\x80 \"x\"");
    recorder.Beep();
    // The three effects after this must leave no trace, so the earlier beep is the last line
    // expected.
    recorder.SetMuted(true);
    recorder.TypeKeyString("muted");
    recorder.PrintLine(Strip::Main, "muted");
    recorder.Beep();
    EXPECT_EQ(out.str(),
              "{\"tick\":0,\"status\":\" abc  \",\"strip\":\"indicator\"}\n"
              "{\"tick\":3,\"type\":\"\xC3\xBC\"}\n"
              "{\"tick\":3,\"type\":\"\"}\n"
              "{\"tick\":3,\"type\":\"Ж😀\"}\n"
              "{\"tick\":3,\"status\":\"\xE2\x82\xAC \\\"x\\\"\",\"strip\":\"main\"}\n"
              "{\"tick\":3,\"beep\":true}\n");
}

}  // namespace
}  // namespace drev::replay
