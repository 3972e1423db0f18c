// What the charts write about a chord, read from the engine's own tables,
// so that a chart can never disagree with what the chord types. Text is
// UTF-8; the engine's Windows-1252 characters are converted here.
#pragma once

#include <string>
#include <string_view>

namespace drev::charts {

// A key-string as the pictures show it: "{+}" is "+", "{UP}" is "↑",
// "^{LEFT}" is "Ctrl+←".
std::string DisplayText(std::string_view keyString);

// The same in words, for reading aloud and for plain text: "{UP}" is
// "Up arrow", "^{LEFT}" is "Ctrl+Left arrow", the blank is "Space".
std::string SpokenText(std::string_view keyString);

// SpokenText with each punctuation character by its name, for text that is
// only heard or read aloud: "!" is "exclamation mark", "^," "Ctrl+comma".
std::string HeardText(std::string_view keyString);

// DisplayText for a caption: the blank reads "Space".
std::string CaptionText(std::string_view keyString);

// The same four for a UTF-8 key-string (a layout's cell, any Unicode).
std::string DisplayUtf8Text(std::string_view utf8KeyString);
std::string SpokenUtf8Text(std::string_view utf8KeyString);
std::string HeardUtf8Text(std::string_view utf8KeyString);
std::string CaptionUtf8Text(std::string_view utf8KeyString);

// The cell of a chord code (1..63) in a column (1..5) in the layout in use
// (chord_layout.h), as a UTF-8 key-string.
std::string CellOfChord(int chordCode, int column);
std::string DisplayCellOfChord(int chordCode, int column);

// The chord code whose cell in the column of the built-in layout is
// exactly this key-string (Windows-1252): the place a chart gives it, which
// a layout of one's own keeps and writes its own cell into. Throws
// std::runtime_error when no row has it, so that a chart never shows a
// chord the layout does not have.
int ChordTyping(std::string_view keyString, int column);

// The chord of a layout row (a mode chord row, for instance).
int ChordOfLayoutRow(int row);

// "A+B+E+F" for 51.
std::string ChordName(int chordCode);

// The weight of key k, 1 (A) to 6 (F).
int KeyBit(int key);

}  // namespace drev::charts
