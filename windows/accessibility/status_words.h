// The status line in plain words, for screen readers: " Abc SHIFT ..." is
// "Letters, Shift". Every text the engine puts on the line has its words in
// one table (status_words.cpp), keyed by the engine's own names for the
// texts. The line is read item by item, so the indicator's lines (without
// the Symbols item) and the engine's read alike.
#pragma once

#include "engine/interfaces.h"

#include <string>

namespace drev {

// The words of a status line, joined by ", " (UTF-8); an empty line has
// none. Braille mode is said first ("Braille mode, capitals"); a text the
// table lacks is kept as it stands.
std::string StatusLineInWords(const Cp1252String& line);

}  // namespace drev
