// The layout file: plain UTF-8 text, one line for each changed cell.
//
//   # comment (a line whose first character other than a blank is "#")
//   name German
//   language de
//   ACE   letters   ä
//   145   capitals  "Ä"
//
// A cell line is the chord (its keys A to F as the charts write them, ADE or
// A+D+E, or its Braille dots 1 to 6, 145), the column (letters, capitals,
// numbers, symbols, function-keys) and the key-string, the rest of the line
// in the key-string notation, any Unicode character, named keys and
// modifiers. A key-string that begins and ends with a double quote is the
// text between them ("" types nothing, " the " keeps its blanks). Blanks are
// spaces and tabs. The file is read whole before anything of it is used: the
// first fault is the answer, and nothing of the file is kept.
#pragma once

#include "engine/layout/chord_layout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drev {

inline constexpr std::size_t MaxLayoutFileBytes = 256 * 1024;
inline constexpr std::size_t MaxLayoutKeyStringCharacters = 200;

struct LayoutFault {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string what;
};

struct LayoutReading {
    std::optional<ChordLayout> layout;  // when the whole file was read
    std::optional<LayoutFault> fault;   // otherwise
};

// Reads a layout file's text; `file` names it in the layout and its fault.
LayoutReading ReadLayoutText(std::string_view text, const std::string& file);

// "FILE:LINE: what is wrong", or "FILE: what is wrong" for the whole file.
std::string LayoutFaultLine(const std::string& file, const LayoutFault& fault);

// A layout as a file that reads back the same: a comment line, its name
// and language lines, then a line for each cell, its key-string (UTF-8)
// between double quotes.
std::string LayoutFileText(const ChordLayout& layout, std::string_view comment);

// "letters", "capitals", "numbers", "symbols", "function-keys" for 1..5.
std::string_view LayoutColumnName(int column);

}  // namespace drev
