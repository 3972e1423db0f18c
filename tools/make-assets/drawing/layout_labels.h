// The chart labels of charts/, as QStrings for drawing.
#pragma once

#include "charts/chart_content.h"
#include "charts/chart_labels.h"

#include <QString>

#include <string>
#include <string_view>

namespace drev::assets {

using charts::CellOfChord;
using charts::ChordOfLayoutRow;
using charts::ChordTyping;
using charts::KeyBit;

inline QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// What the pictures show of a key-string: "{UP}" is "↑".
inline QString DisplayText(std::string_view keyString) { return FromUtf8(charts::DisplayText(keyString)); }

// DisplayText for a caption: the blank reads "Space".
inline QString CaptionText(std::string_view keyString) { return FromUtf8(charts::CaptionText(keyString)); }

inline QString DisplayCellOfChord(int chordCode, int column) {
    return FromUtf8(charts::DisplayCellOfChord(chordCode, column));
}

// "A+B+E+F" for 51.
inline QString ChordName(int chordCode) { return FromUtf8(charts::ChordName(chordCode)); }

// What a chart entry shows.
inline QString Shown(const charts::ChartEntry& entry) { return FromUtf8(entry.shown); }

}  // namespace drev::assets
