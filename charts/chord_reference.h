// The reference of every chord: the chord keys and their PC keys and
// Braille dots, the modes and the mode chords that reach them, the Braille
// signs, and for each mode what each of the 63 chords does there. What a
// chord does is learnt by pressing it on an engine of its own (EngineProbe),
// so the reference says what the engine does, and nothing else. Lines are
// short, one statement each, for screen readers and Braille displays.
#pragma once

#include "charts/chart_text.h"
#include "charts/engine_probe.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drev::charts {

// Chord codes of the mode chords.
inline constexpr int ShiftChord = 18;     // B+E
inline constexpr int SymbolsChord = 45;   // A+C+D+F
inline constexpr int AllSixChord = 63;    // A+B+C+D+E+F
inline constexpr int CtrlChord = 47;      // A+B+C+D+F
inline constexpr int AltChord = 55;       // A+B+C+E+F

// Braille cells the engine reads as signs.
inline constexpr int CapitalSign = 32;  // dot 6
inline constexpr int NumberSign = 60;   // dots 3 4 5 6
inline constexpr int LetterSign = 48;   // dots 5 6
// With a chosen table, held until they would repeat: space, Enter, the correction.
inline constexpr int SpaceCell = 56;       // dots 4 5 6
inline constexpr int EnterCell = 28;       // dots 3 4 5
inline constexpr int CorrectionCell = 24;  // dots 4 5

struct ReferenceMode {
    std::string name;         // "abc mode"
    std::string status;       // how the status line shows it
    std::vector<int> way;     // the chords that reach it from the start
    std::vector<std::string> about;  // what it is, in short lines
    bool braille = false;
};

// In the order the reference explains them; the first is the start.
const std::vector<ReferenceMode>& ReferenceModes();

// An engine brought into a mode by pressing its way.
void EnterMode(EngineProbe& probe, const ReferenceMode& mode);

// What one chord does in one mode.
struct ChordDoes {
    int code = 0;
    std::string words;  // "h", "Shift chord: to caps lock", "nothing"
};

// What a chord does after the chords of a way from the start, in the
// words of the reference.
std::string WhatChordDoes(const std::vector<int>& way, int code, bool braille);
// The same for an engine in these modes (the program's own, as it is now).
std::string WhatChordDoesIn(const ChordEngine::Modes& modes, int code);

// The reference's name of a mode ("123 mode"), if it is one of its modes.
std::optional<std::string> ModeName(const ModeState& state);

// All 63 chords of a mode, in the order the reference lists them.
std::vector<ChordDoes> ChordsOfMode(const ReferenceMode& mode);

// "h, keys A D E", and for a Braille cell "a, dot 1, key A": no sign a
// screen reader leaves unsaid.
std::string ReferenceLine(const ChordDoes& chord, bool braille);

// "dots 1 2 5" for A+B+E.
std::string DotNames(int code);

// "A, D, E" for A+D+E, and its PC keys "F, J, K".
std::string KeyList(int code);
std::string PcKeyList(int code);
// The same as words that are not heard as the letters typed: "keys A D E",
// "key B", and "PC keys F J K".
std::string KeyWords(int code);
std::string PcKeyWords(int code);

// The whole reference, as text with sections. With a liblouis table's name
// the Braille part says that the cells are read with that table, and lists
// none of the program's own English cells.
ChartText ReferenceText(std::string_view brailleTable = {});

}  // namespace drev::charts
