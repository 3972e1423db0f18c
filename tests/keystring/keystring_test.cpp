#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drev {
namespace {

// Actions in a short form: +S / -S Shift down / up (C Ctrl, A Alt),
// [NAME] a named key, 'c' a character (in UTF-8).
std::string Brief(const KeyActions& actions) {
    std::string text;
    for (const KeyAction& action : actions) {
        if (!text.empty()) text += ' ';
        switch (action.kind) {
        case KeyAction::Kind::ModifierDown: text += '+'; text += ModifierName(action.modifier)[0]; break;
        case KeyAction::Kind::ModifierUp: text += '-'; text += ModifierName(action.modifier)[0]; break;
        case KeyAction::Kind::PressKey: text += "[" + std::string(NamedKeyName(action.key)) + "]"; break;
        case KeyAction::Kind::TypeChar:
            text += '\'';
            AppendUtf8(text, action.character);
            text += '\'';
            break;
        }
    }
    return text;
}

struct ReadCase {
    const char* keyString;
    const char* actions;
};

// The same case through the reader of Windows-1252 key-strings and of
// UTF-8 ones.
void ExpectActions(const ReadResult& read, const ReadCase& c) {
    SCOPED_TRACE(c.keyString);
    ASSERT_TRUE(read.ok()) << read.error->reason << " at " << read.error->position;
    EXPECT_EQ(Brief(read.actions), c.actions);
}

class ReadsKeyString : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsKeyString, IntoTheseActions) { ExpectActions(ReadKeyString(GetParam().keyString), GetParam()); }

class ReadsUnicodeKeyString : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsUnicodeKeyString, IntoTheseActions) {
    ExpectActions(ReadUnicodeKeyString(GetParam().keyString), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Notation, ReadsKeyString, testing::Values(
    ReadCase{"", ""},
    ReadCase{" the ", "' ' 't' 'h' 'e' ' '"},
    ReadCase{" THE ", "' ' 'T' 'H' 'E' ' '"},
    ReadCase{"#", "'#'"},
    ReadCase{"\xFC\xBD\xA4\x80\x9F", "'ü' '½' '¤' '€' 'Ÿ'"},
    // Braced characters, the reserved ones included.
    ReadCase{"{}}", "'}'"}, ReadCase{"{{}", "'{'"}, ReadCase{"{~}", "'~'"},
    ReadCase{"{^}", "'^'"}, ReadCase{"{%}", "'%'"}, ReadCase{"{+}", "'+'"},
    ReadCase{"{(}", "'('"}, ReadCase{"{)}", "')'"}, ReadCase{"{[}", "'['"},
    ReadCase{"{]}", "']'"}, ReadCase{"{a}", "'a'"}, ReadCase{"{ }", "' '"},
    // Named keys, in any case.
    ReadCase{"{UP}{UP}{RIGHT}", "[UP] [UP] [RIGHT]"},
    ReadCase{"{F16}", "[F16]"},
    ReadCase{"{BS}{TAB}{ENTER}{ESC}{INSERT}{DEL}", "[BS] [TAB] [ENTER] [ESC] [INSERT] [DEL]"},
    ReadCase{"{HOME}{END}{PGUP}{PGDN}", "[HOME] [END] [PGUP] [PGDN]"},
    ReadCase{"{HELP}{NUMLOCK}{SCROLLLOCK}{PRTSC}{CLEAR}", "[HELP] [NUMLOCK] [SCROLLLOCK] [PRTSC] [CLEAR]"},
    ReadCase{"{enter}{Pgdn}{f10}", "[ENTER] [PGDN] [F10]"},
    // A prefix holds over one item only.
    ReadCase{"^{LEFT}", "+C [LEFT] -C"},
    ReadCase{"+{F10}", "+S [F10] -S"},
    ReadCase{"^ab", "+C 'a' -C 'b'"},
    ReadCase{"+{a}", "+S 'a' -S"},
    ReadCase{"%{(}", "+A '(' -A"},
    // Prefixes in a row hold together.
    ReadCase{"+^{F10}", "+S +C [F10] -C -S"},
    ReadCase{"+^(ab)", "+S +C 'a' 'b' -C -S"},
    // Groups, nested: down in the order written, up in reverse.
    ReadCase{"^(ab)c", "+C 'a' 'b' -C 'c'"},
    ReadCase{"%(^(a))", "+A +C 'a' -C -A"},
    ReadCase{"+(^({LEFT}))", "+S +C [LEFT] -C -S"},
    ReadCase{"+(^({RIGHT}))", "+S +C [RIGHT] -C -S"},
    ReadCase{"^({UP}{UP}{RIGHT})", "+C [UP] [UP] [RIGHT] -C"},
    ReadCase{"%(^({DOWN}{RIGHT}{RIGHT}))", "+A +C [DOWN] [RIGHT] [RIGHT] -C -A"},
    ReadCase{"%(^({}}))", "+A +C '}' -C -A"},
    // A prefix with nothing to act on taps its modifier.
    ReadCase{"^", "+C -C"}, ReadCase{"%", "+A -A"}, ReadCase{"+", "+S -S"},
    ReadCase{"^()", "+C -C"},
    ReadCase{"%(^())", "+A +C -C -A"},
    ReadCase{"a^", "'a' +C -C"},
    ReadCase{"^+", "+C +S -S -C"},
    ReadCase{"^(a+)", "+C 'a' +S -S -C"},
    // A modifier already down is neither pressed again nor let go early.
    ReadCase{"+(+a)b", "+S 'a' -S 'b'"},
    ReadCase{"++a", "+S 'a' -S"}));

struct RefusedCase {
    const char* keyString;
    std::size_t position;
    const char* reasonMentions;
};

class RefusesKeyString : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusesKeyString, AtThisCharacter) {
    SCOPED_TRACE(GetParam().keyString);
    const ReadResult read = ReadKeyString(GetParam().keyString);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.actions.empty());
    EXPECT_EQ(read.error->position, GetParam().position);
    EXPECT_NE(read.error->reason.find(GetParam().reasonMentions), std::string::npos)
        << read.error->reason;
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusesKeyString, testing::Values(
    // The five bytes Windows-1252 leaves undefined, wherever they stand.
    RefusedCase{"\x81", 1, "0x81"}, RefusedCase{"a\x8D", 2, "0x8D"},
    RefusedCase{"^(\x8F)", 3, "0x8F"}, RefusedCase{"{\x90}", 2, "0x90"},
    RefusedCase{"{F\x9D}", 3, "0x9D"},
    // Braces.
    RefusedCase{"{", 1, "\"}\""}, RefusedCase{"ab{LEFT", 3, "\"}\""},
    RefusedCase{"{FOO}", 1, "{FOO}"}, RefusedCase{"a{LEFTT}", 2, "{LEFTT}"},
    RefusedCase{"{F17}", 1, "{F17}"}, RefusedCase{"{}", 1, "{}"},
    RefusedCase{"{ENTER 2}", 1, "{ENTER 2}"},
    // Bare reserved characters.
    RefusedCase{"(", 1, "\"(\""}, RefusedCase{"a(b)", 2, "\"(\""},
    RefusedCase{"^((a))", 3, "\"(\""},
    RefusedCase{")", 1, "\")\""}, RefusedCase{"^(a))", 5, "\")\""}, RefusedCase{"+)", 2, "\")\""},
    RefusedCase{"}", 1, "{}}"}, RefusedCase{"{}}}", 4, "{}}"},
    RefusedCase{"[", 1, "{[}"}, RefusedCase{"]", 1, "{]}"}, RefusedCase{"a~", 2, "{~}"},
    // Groups never closed, at the "(" of the innermost open one.
    RefusedCase{"^(a", 2, "never closed"}, RefusedCase{"+(^(a)", 2, "never closed"},
    RefusedCase{"%(^(a", 4, "never closed"},
    // The first fault from the left is the one reported.
    RefusedCase{"~{FOO}", 1, "{~}"}, RefusedCase{"a{FOO}~", 2, "{FOO}"}));

// Every key-string the chord engine can send, as it sends it: the cells of
// both tables, alone and wrapped for a latched Ctrl and Alt.
TEST(ReadsKeyString, EverySystemKeyString) {
    std::vector<std::string> cells;
    for (int row = 1; row <= RowCount; ++row)
        for (int column = 1; column <= LayoutColumnCount; ++column)
            cells.emplace_back(ConstLayoutText(row, column));
    for (int code = 0; code < 64; ++code)
        for (int column = 1; column <= BrailleColumnCount; ++column)
            cells.emplace_back(ConstBrailleText(code, column));
    for (const char* literal : {"+", "+{F10}", "^", "%", "#", "+{RIGHT}", "+{LEFT}", "+(^({RIGHT}))",
                                "+(^({LEFT}))", "+{HOME}", "+{END}", "+{UP}", "+{DOWN}", "+{PGUP}",
                                "+{PGDN}"})
        cells.emplace_back(literal);
    for (const std::string& cell : cells) {
        for (const std::string& keyString : {cell, "^(" + cell + ")", "%(" + cell + ")", "%(^(" + cell + "))"}) {
            const ReadResult read = ReadKeyString(keyString);
            EXPECT_TRUE(read.ok()) << keyString << ": " << read.error->reason;
            int down = 0;
            for (const KeyAction& action : read.actions) {
                down += action.kind == KeyAction::Kind::ModifierDown;
                down -= action.kind == KeyAction::Kind::ModifierUp;
                EXPECT_GE(down, 0) << keyString;
            }
            EXPECT_EQ(down, 0) << keyString << " leaves a modifier down";
        }
    }
}

TEST(KeyNames, RoundTripThroughTheReader) {
    for (int k = static_cast<int>(NamedKey::BS); k <= static_cast<int>(NamedKey::CLEAR); ++k) {
        const auto key = static_cast<NamedKey>(k);
        const ReadResult read = ReadKeyString("{" + std::string(NamedKeyName(key)) + "}");
        ASSERT_TRUE(read.ok()) << NamedKeyName(key);
        ASSERT_EQ(read.actions.size(), 1u);
        EXPECT_EQ(read.actions[0].key, key);
    }
}

// The same notation in UTF-8, for any Unicode scalar value.
INSTANTIATE_TEST_SUITE_P(Unicode, ReadsUnicodeKeyString, testing::Values(
    ReadCase{"Жщ", "'Ж' 'щ'"},
    ReadCase{"ü€", "'ü' '€'"},
    ReadCase{"+(αβ)→∑", "+S 'α' 'β' -S '→' '∑'"},
    ReadCase{"{Ж}^{😀}", "'Ж' +C '😀' -C"},
    ReadCase{"中文𝄞\xF4\x8F\xBF\xBF", "'中' '文' '𝄞' '\xF4\x8F\xBF\xBF'"},
    ReadCase{"{enter}\u00A0", "[ENTER] '\u00A0'"}));

struct UnicodeRefusal {
    std::string keyString;
    std::size_t position;
    const char* reasonMentions;
};

class RefusesUnicodeKeyString : public testing::TestWithParam<UnicodeRefusal> {};

// Positions count characters, not bytes; the first fault from the left wins.
TEST_P(RefusesUnicodeKeyString, AtThisCharacter) {
    const ReadResult read = ReadUnicodeKeyString(GetParam().keyString);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.actions.empty());
    EXPECT_EQ(read.error->position, GetParam().position);
    EXPECT_NE(read.error->reason.find(GetParam().reasonMentions), std::string::npos) << read.error->reason;
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusesUnicodeKeyString, testing::Values(
    UnicodeRefusal{"жж\x80", 3, "0x80 continues"},
    UnicodeRefusal{"a\xFF", 2, "0xFF is never part of UTF-8"},
    UnicodeRefusal{"a\xE2\x82", 2, "cut short"},
    UnicodeRefusal{"\xE2\x82z", 1, "cut short"},
    UnicodeRefusal{"\xED\xA0\x80", 1, "U+D800 is a surrogate"},
    UnicodeRefusal{"x\xED\xBF\xBF", 2, "U+DFFF is a surrogate"},
    UnicodeRefusal{"\xC0\xAF", 1, "overlong"},
    UnicodeRefusal{"\xF4\x90\x80\x80", 1, "past U+10FFFF"},
    UnicodeRefusal{"{Ж\xFF}", 3, "not valid UTF-8"},
    UnicodeRefusal{"日本{ЖЖ}", 3, "unknown key name \"{ЖЖ}\""},
    UnicodeRefusal{"→~\xFF", 2, "{~}"},
    UnicodeRefusal{"^(α", 2, "never closed"}));

class RecordingSink : public KeyActionSink {
public:
    void Perform(const KeyActions& actions) override { calls.push_back(actions); }
    std::vector<KeyActions> calls;
};

TEST(KeyStringTyper, HandsOverTheActionsOfEachKeyStringAndNothingWhenRefused) {
    RecordingSink sink;
    KeyStringTyper typer(sink);
    typer.TypeKeyString("^(a");       // refused: nothing at all
    typer.TypeKeyString("");          // types nothing
    typer.TypeKeyString("%(^(a))");
    typer.TypeKeyString("{}}");
    typer.TypeUnicodeKeyString("Ж\xFF");  // refused
    typer.TypeUnicodeKeyString("+Ж");
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(Brief(sink.calls[0]), "+A +C 'a' -C -A");
    EXPECT_EQ(Brief(sink.calls[1]), "'}'");
    EXPECT_EQ(Brief(sink.calls[2]), "+S 'Ж' -S");
}

struct EngineOnlyTyper : KeyTyper {
    void TypeKeyString(const Cp1252String& keyString) override { typed.push_back(keyString); }
    std::vector<Cp1252String> typed;
};

// A typer that knows only the engine's key-strings takes what
// Windows-1252 holds and refuses the rest whole.
TEST(KeyTyper, PassesUnicodeKeyStringsOnAsWindows1252WhereTheyFit) {
    EngineOnlyTyper typer;
    typer.TypeUnicodeKeyString("ü€");
    typer.TypeUnicodeKeyString("aЖ");
    EXPECT_EQ(typer.typed, std::vector<Cp1252String>{"\xFC\x80"});
}

}  // namespace
}  // namespace drev
