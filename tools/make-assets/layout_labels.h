// What the charts write about a chord, read from the engine's own tables,
// so that a chart can never disagree with what the chord types.
#pragma once

#include <QString>

#include <string_view>

namespace drev::assets {

// A key-string as a person reads it: "{+}" is "+", "{UP}" is "↑",
// "^{LEFT}" is "Ctrl+←", Windows-1252 characters become Unicode.
QString DisplayText(std::string_view keyString);

// DisplayText for a caption: the blank reads "Space".
QString CaptionText(std::string_view keyString);

// The layout cell of a chord code (1..63) in a column (1..5).
std::string_view CellOfChord(int chordCode, int column);
QString DisplayCellOfChord(int chordCode, int column);

// The chord code whose cell in the column is exactly this key-string;
// throws std::runtime_error when no row has it, so that a chart never
// shows a chord the layout does not have.
int ChordTyping(std::string_view keyString, int column);

// The chord of a layout row (a mode chord row, for instance).
int ChordOfLayoutRow(int row);

// "A+B+E+F" for 51.
QString ChordName(int chordCode);

// The weight of key k, 1 (A) to 6 (F).
int KeyBit(int key);

}  // namespace drev::assets
