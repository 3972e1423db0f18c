/*
 * Turns key-strings into the text that charts write, and finds the chords that type them. The
 * exported text functions each choose a form and an encoding, then hand over to one routine that
 * parses the key-string into actions and appends a label for each. Input may be in either of two
 * encodings, but the result is UTF-8 in both cases. Labels come from the layout in use, through
 * CellOfChord, while the search for a chord goes through the built-in table.
 */
#include "charts/chart_labels.h"

#include "engine/layout/chord_layout.h"
#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace drev::charts {
namespace {

// Named keys as the charts print them; the arrows are glyphs in the
// pictures and words in text.
struct NamedKeyLabel {
    NamedKey key;
    const char* shown;
    const char* words;
};

// Only the four arrows differ between the two texts. The order of the rows is free, since the
// lookup compares keys and does not index by them.
constexpr std::array NamedKeyLabels{
    NamedKeyLabel{NamedKey::BS, "Backspace", "Backspace"},
    NamedKeyLabel{NamedKey::TAB, "Tab", "Tab"},
    NamedKeyLabel{NamedKey::ENTER, "Enter", "Enter"},
    NamedKeyLabel{NamedKey::ESC, "Esc", "Esc"},
    NamedKeyLabel{NamedKey::INSERT, "Insert", "Insert"},
    NamedKeyLabel{NamedKey::DEL, "Del", "Del"},
    NamedKeyLabel{NamedKey::HOME, "Home", "Home"},
    NamedKeyLabel{NamedKey::END, "End", "End"},
    NamedKeyLabel{NamedKey::PGUP, "Page up", "Page up"},
    NamedKeyLabel{NamedKey::PGDN, "Page down", "Page down"},
    NamedKeyLabel{NamedKey::LEFT, "\u2190", "Left arrow"},
    NamedKeyLabel{NamedKey::UP, "\u2191", "Up arrow"},
    NamedKeyLabel{NamedKey::RIGHT, "\u2192", "Right arrow"},
    NamedKeyLabel{NamedKey::DOWN, "\u2193", "Down arrow"},
    NamedKeyLabel{NamedKey::HELP, "Help", "Help"},
    NamedKeyLabel{NamedKey::NUMLOCK, "Num Lock", "Num Lock"},
    NamedKeyLabel{NamedKey::SCROLLLOCK, "Scroll Lock", "Scroll Lock"},
    NamedKeyLabel{NamedKey::PRTSC, "Print Screen", "Print Screen"},
    NamedKeyLabel{NamedKey::CLEAR, "Clear", "Clear"},
};

enum class Form { Shown, Words, Heard };  // Heard: Words with punctuation by name

// Punctuation in words: screen readers leave most of it unsaid at their
// usual level, so text to be heard names it.
struct PunctuationName {
    char32_t character;
    const char* words;
};

// The characters are code points, compared after parsing, so one table serves both input
// encodings.
constexpr std::array PunctuationNames{
    PunctuationName{U'!', "exclamation mark"},  PunctuationName{U'"', "quotation mark"},
    PunctuationName{U'#', "number sign"},       PunctuationName{U'$', "dollar sign"},
    PunctuationName{U'%', "percent sign"},      PunctuationName{U'&', "ampersand"},
    PunctuationName{U'\'', "apostrophe"},       PunctuationName{U'(', "left parenthesis"},
    PunctuationName{U')', "right parenthesis"}, PunctuationName{U'*', "asterisk"},
    PunctuationName{U'+', "plus sign"},         PunctuationName{U',', "comma"},
    PunctuationName{U'-', "hyphen"},            PunctuationName{U'.', "full stop"},
    PunctuationName{U'/', "slash"},             PunctuationName{U':', "colon"},
    PunctuationName{U';', "semicolon"},         PunctuationName{U'<', "less than sign"},
    PunctuationName{U'=', "equals sign"},       PunctuationName{U'>', "greater than sign"},
    PunctuationName{U'?', "question mark"},     PunctuationName{U'@', "at sign"},
    PunctuationName{U'[', "left bracket"},      PunctuationName{U'\\', "backslash"},
    PunctuationName{U']', "right bracket"},     PunctuationName{U'^', "caret"},
    PunctuationName{U'_', "underscore"},        PunctuationName{U'`', "grave accent"},
    PunctuationName{U'{', "left brace"},        PunctuationName{U'|', "vertical bar"},
    PunctuationName{U'}', "right brace"},       PunctuationName{U'~', "tilde"},
    PunctuationName{U'\u00b4', "acute accent"}, PunctuationName{U'\u00a8', "diaeresis"},
    PunctuationName{U'\u00b8', "cedilla"},      PunctuationName{U'\u00b0', "degree sign"},
    PunctuationName{U'\u00a3', "pound sign"},   PunctuationName{U'\u20ac', "euro sign"},
    PunctuationName{U'\u00a7', "section sign"}, PunctuationName{U'\u00bf', "inverted question mark"},
    PunctuationName{U'\u00a1', "inverted exclamation mark"},
};

// Null means the character has no name here, as with letters and digits, and the caller then
// writes the character itself.
const char* NameOfPunctuation(char32_t character) {
    for (const PunctuationName& name : PunctuationNames)
        if (name.character == character) return name.words;
    return nullptr;
}

std::string LabelOfNamedKey(NamedKey key, Form form) {
    for (const NamedKeyLabel& label : NamedKeyLabels)
        if (label.key == key) return form == Form::Shown ? label.shown : label.words;  // Words and Heard alike
    return std::string(NamedKeyName(key));  // the function keys: "F10"
}

// Walks the parsed actions in order. Two arrow keys in a row give "Down arrow, Right arrow" in
// words but two adjoining glyphs when shown.
std::string Text(std::string_view keyString, Form form, bool utf8 = false) {
    const ReadResult read = utf8 ? ReadUnicodeKeyString(keyString) : ReadKeyString(keyString);
    // A refused key-string stops the chart with an error that quotes it, so no partly built label
    // gets out.
    if (!read.ok())
        throw std::runtime_error("the layout holds a key-string the reader refuses: \"" +
                                 std::string(keyString) + "\"");
    std::string text;
    bool keyBefore = false;  // in words, keys pressed one after another read "Down arrow, Right arrow"
    bool nameBefore = false;  // the last character was named
    for (const KeyAction& action : read.actions) {
        const bool key = action.kind == KeyAction::Kind::PressKey;
        if (key && keyBefore && form != Form::Shown) text += ", ";
        // A release writes nothing and so leaves keyBefore alone: two keys with a release between
        // them still get their comma. A modifier going down clears it, so the key that follows
        // joins straight onto the "+".
        if (action.kind != KeyAction::Kind::ModifierUp) keyBefore = key;
        switch (action.kind) {
            case KeyAction::Kind::ModifierDown: text += std::string(ModifierName(action.modifier)) + "+"; break;
            case KeyAction::Kind::ModifierUp: break;
            case KeyAction::Kind::PressKey: text += LabelOfNamedKey(action.key, form); break;
            case KeyAction::Kind::TypeChar:
                // Outside the Heard form the name is null, and the character is appended as it is
                // below. In Heard, a typed plus is itself spelled out, so a "+" at the end of the
                // text comes from a modifier, and the name must follow it without a comma.
                if (const char* name = form == Form::Heard ? NameOfPunctuation(action.character) : nullptr) {
                    // A name among other characters stands apart: "e, full stop, g".
                    if (!text.empty() && text.back() != '+' && text.back() != ' ') text += ", ";
                    text += name;
                    nameBefore = true;
                    break;
                }
                // The other half of the separation: in "e.g" the stop puts a comma before its own
                // name, and this puts the one before "g".
                if (nameBefore) text += ", ";
                nameBefore = false;
                AppendUtf8(text, action.character);
                break;
        }
    }
    return text;
}

}  // namespace

std::string DisplayText(std::string_view keyString) { return Text(keyString, Form::Shown); }

std::string SpokenText(std::string_view keyString) {
    // A lone space is caught before parsing, because as text it would be an invisible label. A
    // space inside a longer key-string is not replaced.
    return keyString == " " ? "Space" : Text(keyString, Form::Words);
}

std::string HeardText(std::string_view keyString) {
    return keyString == " " ? "Space" : Text(keyString, Form::Heard);
}

// Differs from SpokenText in keeping the arrows as glyphs, and from DisplayText only for a lone
// space.
std::string CaptionText(std::string_view keyString) {
    return keyString == " " ? "Space" : DisplayText(keyString);
}

// The last argument selects the Unicode reader. Cells from CellOfChord belong with this family of
// functions, as DisplayCellOfChord shows.
std::string DisplayUtf8Text(std::string_view utf8KeyString) { return Text(utf8KeyString, Form::Shown, true); }

std::string SpokenUtf8Text(std::string_view utf8KeyString) {
    return utf8KeyString == " " ? "Space" : Text(utf8KeyString, Form::Words, true);
}

std::string HeardUtf8Text(std::string_view utf8KeyString) {
    return utf8KeyString == " " ? "Space" : Text(utf8KeyString, Form::Heard, true);
}

std::string CaptionUtf8Text(std::string_view utf8KeyString) {
    return utf8KeyString == " " ? "Space" : DisplayUtf8Text(utf8KeyString);
}

std::string CellOfChord(int chordCode, int column) { return LayoutCellText(ConstChordRow(chordCode), column); }

std::string DisplayCellOfChord(int chordCode, int column) {
    return DisplayUtf8Text(CellOfChord(chordCode, column));
}

// Rows count from 1 to RowCount inclusive, and the first match wins if several rows type the same
// key-string. The comparison is exact, byte for byte, so a caller must spell the key-string as the
// built-in table does: "ü" is passed as the single byte FC, not as UTF-8. Failure throws instead
// of returning 0, since code 0 already stands for a group without a base.
int ChordTyping(std::string_view keyString, int column) {
    for (int row = 1; row <= RowCount; ++row)
        if (ConstLayoutText(row, column) == keyString) return ChordOfRow(row);
    throw std::runtime_error("no chord types \"" + std::string(keyString) + "\" in layout column " +
                             std::to_string(column));
}

int ChordOfLayoutRow(int row) { return ChordOfRow(row); }

// The plus goes before every key but the first, so three keys get two of them and a chord without
// keys gives an empty name.
std::string ChordName(int chordCode) {
    std::string name;
    for (char key : ChordKeys(chordCode)) {
        if (!name.empty()) name += '+';
        name += key;
    }
    return name;
}

// Callers combine these values with | and test them with &, so each key must keep a bit of its
// own.
int KeyBit(int key) { return ConstKeyWeight(key); }

}  // namespace drev::charts
