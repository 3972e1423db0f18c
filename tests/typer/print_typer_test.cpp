/*
 * Checks the text form of key actions and how PrintTyper puts it on a stream. ActionLine turns one
 * action into one line, compared row by row; PrintTyper writes such lines, each ended by a
 * newline, for the actions it is given. Key strings get there through KeyStringTyper, or are
 * parsed first by ReadKeyString. The last test writes to a stream buffer with limited room to show
 * that a failed write becomes an exception.
 */
#include "platform/typer/print_typer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace drev {
namespace {

struct LineCase {
    KeyAction action;
    const char* line;
};

class ActionLines : public testing::TestWithParam<LineCase> {};

TEST_P(ActionLines, AreWrittenAsInTheContract) {
    EXPECT_EQ(ActionLine(GetParam().action), GetParam().line);
}

KeyAction Char(char32_t c) { return {.kind = KeyAction::Kind::TypeChar, .character = c}; }

INSTANTIATE_TEST_SUITE_P(Print, ActionLines, testing::Values(
    LineCase{{.kind = KeyAction::Kind::ModifierDown, .modifier = Modifier::Shift}, "down Shift"},
    LineCase{{.kind = KeyAction::Kind::ModifierDown, .modifier = Modifier::Alt}, "down Alt"},
    LineCase{{.kind = KeyAction::Kind::ModifierUp, .modifier = Modifier::Ctrl}, "up Ctrl"},
    LineCase{{.kind = KeyAction::Kind::PressKey, .key = NamedKey::F10}, "key F10"},
    LineCase{{.kind = KeyAction::Kind::PressKey, .key = NamedKey::SCROLLLOCK}, "key SCROLLLOCK"},
    // Code points, upper-case hexadecimal, at least four digits.
    LineCase{Char('a'), "char U+0061"}, LineCase{Char('A'), "char U+0041"},
    LineCase{Char('\t'), "char U+0009"}, LineCase{Char(0xFC), "char U+00FC"},
    LineCase{Char(0xBD), "char U+00BD"},
    LineCase{Char(0x20AC), "char U+20AC"}, LineCase{Char(0x0416), "char U+0416"},
    LineCase{Char(0x1F600), "char U+1F600"}, LineCase{Char(0x10FFFF), "char U+10FFFF"}));

TEST(PrintTyper, WritesEachKeyStringsActionsInOrder) {
    std::ostringstream out;
    PrintTyper typer(out);
    KeyStringTyper keys(typer);
    // Groups nest, so the modifiers go down from the outside in and come up in reverse. The empty
    // string adds no line, and "{}}" is a braced closing brace, U+007D.
    keys.TypeKeyString("%(^(a))");
    keys.TypeKeyString("");
    keys.TypeKeyString("{}}");
    keys.TypeKeyString("+{F10}");
    EXPECT_EQ(out.str(),
              "down Alt\ndown Ctrl\nchar U+0061\nup Ctrl\nup Alt\nchar U+007D\n"
              "down Shift\nkey F10\nup Shift\n");
}

// A stream that stops taking text after a number of characters, like a full disk.
class FullAfter final : public std::streambuf {
public:
    explicit FullAfter(int room) : room_(room) {}
    std::string taken;

protected:
    int overflow(int c) override {
        // The buffer sets no put area, so characters arrive here one by one. With room 12 it takes
        // the 11 of "down Shift\n" and the "c" of the next line, then returns eof, which puts the
        // ostream into an error state.
        if (room_-- <= 0) return traits_type::eof();
        taken += static_cast<char>(c);
        return c;
    }

private:
    int room_;
};

TEST(PrintTyper, ReportsAStreamThatFails) {
    FullAfter full(12);  // "down Shift\n" and one more character
    std::ostream out(&full);
    PrintTyper typer(out);
    EXPECT_THROW(typer.Perform(ReadKeyString("+(ab)").actions), std::runtime_error);
}

}  // namespace
}  // namespace drev
