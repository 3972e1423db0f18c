/*
 * Turns key-strings and chord codes into text for the charts, and looks up the chord for a given
 * key-string. DisplayText does the main work: it parses a key-string into actions and joins a
 * label for each; CaptionText and DisplayCellOfChord build on it. Lookups convert between chord
 * codes and layout rows, which are numbered differently, so a row must not be passed where a code
 * is expected. A key-string that cannot be parsed or found throws std::runtime_error.
 */
#include "layout_labels.h"

#include "chord_tables.h"
#include "cp1252.h"
#include "keystring.h"

#include <stdexcept>
#include <string>

namespace drev::assets {
namespace {

// Names for the named keys, as the charts print them.
QString NamedKeyLabel(NamedKey key) {
    switch (key) {
        case NamedKey::BS: return "Backspace";
        case NamedKey::TAB: return "Tab";
        case NamedKey::ENTER: return "Enter";
        case NamedKey::ESC: return "Esc";
        case NamedKey::INSERT: return "Insert";
        case NamedKey::DEL: return "Del";
        case NamedKey::HOME: return "Home";
        case NamedKey::END: return "End";
        case NamedKey::PGUP: return "Page up";
        case NamedKey::PGDN: return "Page down";
        case NamedKey::LEFT: return QString::fromUtf8("\u2190");
        case NamedKey::UP: return QString::fromUtf8("\u2191");
        case NamedKey::RIGHT: return QString::fromUtf8("\u2192");
        case NamedKey::DOWN: return QString::fromUtf8("\u2193");
        case NamedKey::HELP: return "Help";
        case NamedKey::NUMLOCK: return "Num Lock";
        case NamedKey::SCROLLLOCK: return "Scroll Lock";
        case NamedKey::PRTSC: return "Print Screen";
        case NamedKey::CLEAR: return "Clear";
        // Keys without a label of their own above keep the name NamedKeyName gives them.
        default: return QString::fromUtf8(NamedKeyName(key).data(), qsizetype(NamedKeyName(key).size()));
    }
}

QString ModifierPrefix(Modifier modifier) {
    const std::string_view name = ModifierName(modifier);
    return QString::fromUtf8(name.data(), qsizetype(name.size())) + "+";
}

}  // namespace

QString DisplayText(std::string_view keyString) {
    const ReadResult read = ReadKeyString(keyString);
    if (!read.ok())
        throw std::runtime_error("the layout holds a key-string the reader refuses: \"" +
                                 std::string(keyString) + "\"");
    QString text;
    for (const KeyAction& action : read.actions) {
        switch (action.kind) {
            case KeyAction::Kind::ModifierDown: text += ModifierPrefix(action.modifier); break;
            // A release adds no text, because the prefix written at ModifierDown already ends in
            // "+". Modifier down, TAB, modifier up thus reads as the modifier's name followed by
            // "+Tab".
            case KeyAction::Kind::ModifierUp: break;
            case KeyAction::Kind::PressKey: text += NamedKeyLabel(action.key); break;
            case KeyAction::Kind::TypeChar:
                // The character is a single Windows-1252 byte, while QString::fromStdString
                // expects UTF-8, so it is converted first; byte 0xE9 becomes the two bytes of "é".
                text += QString::fromStdString(Cp1252ToUtf8(std::string(1, char(action.character))));
                break;
        }
    }
    return text;
}

QString CaptionText(std::string_view keyString) {
    // Only a key-string of exactly one blank is renamed; blanks within longer strings stay as they
    // are.
    return keyString == " " ? QStringLiteral("Space") : DisplayText(keyString);
}

std::string_view CellOfChord(int chordCode, int column) {
    return ConstLayoutText(ConstChordRow(chordCode), column);
}

QString DisplayCellOfChord(int chordCode, int column) {
    return DisplayText(CellOfChord(chordCode, column));
}

int ChordTyping(std::string_view keyString, int column) {
    // Rows count from 1 and the comparison is exact. If several rows hold the same text in this
    // column, the lowest row wins.
    for (int row = 1; row <= RowCount; ++row)
        if (ConstLayoutText(row, column) == keyString) return ChordOfRow(row);
    throw std::runtime_error("no chord types \"" + std::string(keyString) + "\" in layout column " +
                             std::to_string(column));
}

int ChordOfLayoutRow(int row) { return ChordOfRow(row); }

QString ChordName(int chordCode) {
    QString name;
    for (char key : ChordKeys(chordCode)) {
        // The separator goes before every key but the first, so a chord without keys gives an
        // empty name.
        if (!name.isEmpty()) name += '+';
        name += QChar(key);
    }
    return name;
}

int KeyBit(int key) { return ConstKeyWeight(key); }

}  // namespace drev::assets
