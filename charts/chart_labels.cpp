#include "chart_labels.h"

#include "chord_layout.h"
#include "chord_tables.h"
#include "cp1252.h"
#include "keystring.h"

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

enum class Form { Shown, Words };

std::string LabelOfNamedKey(NamedKey key, Form form) {
    for (const NamedKeyLabel& label : NamedKeyLabels)
        if (label.key == key) return form == Form::Shown ? label.shown : label.words;
    return std::string(NamedKeyName(key));  // the function keys: "F10"
}

std::string Text(std::string_view keyString, Form form, bool utf8 = false) {
    const ReadResult read = utf8 ? ReadUnicodeKeyString(keyString) : ReadKeyString(keyString);
    if (!read.ok())
        throw std::runtime_error("the layout holds a key-string the reader refuses: \"" +
                                 std::string(keyString) + "\"");
    std::string text;
    bool keyBefore = false;  // in words, keys pressed one after another read "Down arrow, Right arrow"
    for (const KeyAction& action : read.actions) {
        const bool key = action.kind == KeyAction::Kind::PressKey;
        if (key && keyBefore && form == Form::Words) text += ", ";
        if (action.kind != KeyAction::Kind::ModifierUp) keyBefore = key;
        switch (action.kind) {
            case KeyAction::Kind::ModifierDown: text += std::string(ModifierName(action.modifier)) + "+"; break;
            case KeyAction::Kind::ModifierUp: break;
            case KeyAction::Kind::PressKey: text += LabelOfNamedKey(action.key, form); break;
            case KeyAction::Kind::TypeChar: AppendUtf8(text, action.character); break;
        }
    }
    return text;
}

}  // namespace

std::string DisplayText(std::string_view keyString) { return Text(keyString, Form::Shown); }

std::string SpokenText(std::string_view keyString) {
    return keyString == " " ? "Space" : Text(keyString, Form::Words);
}

std::string CaptionText(std::string_view keyString) {
    return keyString == " " ? "Space" : DisplayText(keyString);
}

std::string DisplayUtf8Text(std::string_view utf8KeyString) { return Text(utf8KeyString, Form::Shown, true); }

std::string SpokenUtf8Text(std::string_view utf8KeyString) {
    return utf8KeyString == " " ? "Space" : Text(utf8KeyString, Form::Words, true);
}

std::string CaptionUtf8Text(std::string_view utf8KeyString) {
    return utf8KeyString == " " ? "Space" : DisplayUtf8Text(utf8KeyString);
}

std::string CellOfChord(int chordCode, int column) { return LayoutCellText(ConstChordRow(chordCode), column); }

std::string DisplayCellOfChord(int chordCode, int column) {
    return DisplayUtf8Text(CellOfChord(chordCode, column));
}

int ChordTyping(std::string_view keyString, int column) {
    for (int row = 1; row <= RowCount; ++row)
        if (ConstLayoutText(row, column) == keyString) return ChordOfRow(row);
    throw std::runtime_error("no chord types \"" + std::string(keyString) + "\" in layout column " +
                             std::to_string(column));
}

int ChordOfLayoutRow(int row) { return ChordOfRow(row); }

std::string ChordName(int chordCode) {
    std::string name;
    for (char key : ChordKeys(chordCode)) {
        if (!name.empty()) name += '+';
        name += key;
    }
    return name;
}

int KeyBit(int key) { return ConstKeyWeight(key); }

}  // namespace drev::charts
