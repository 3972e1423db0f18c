// What each chart shows, read from the engine's tables: the chords it
// draws, grouped as it draws them, and the text it writes for each.
// tools/make-assets draws the pictures from this; chart_text writes the
// same content as text for the chart windows and the man page.
#pragma once

#include <string>
#include <vector>

namespace drev::charts {

// A chord and what a chart writes for it: as the picture shows it, and in
// words (the arrows and marks of the pictures are glyphs). The note is a
// word the picture adds, such as the name of an accent mark.
struct ChartEntry {
    int code = 0;
    std::string shown;
    std::string words;
    std::string note;
};

// The keys whose cells a chord group writes: the six single keys for base
// 0, otherwise every key in the other hand's column.
std::vector<int> GroupCellKeys(int baseCode);

// A chord group: a base chord, and in each cell what the base plus that
// one key types (base.code 0: the six single keys, no base).
struct ChordGroup {
    ChartEntry base;
    std::vector<ChartEntry> cells;  // in the order of GroupCellKeys
};

// The groups of one layout column: the single keys first, then one group
// per base.
struct GroupRow {
    std::string heading;
    int column = 0;
    std::vector<ChordGroup> groups;
};

// A row of chords, each with what it types in one layout column.
struct ChordRow {
    std::string modes;  // the modes the column stands for, as the picture names them
    int column = 0;
    std::vector<ChartEntry> chords;
};

// The help hub's chart.
struct MainCharactersChart {
    GroupRow letters;
    GroupRow digits;
    ChordRow editingKeys;  // mode chords among them carry their names
};

// The Symbols and 123 chart.
struct Symbols123Chart {
    std::string heading;
    GroupRow groups;
    ChordRow symbols;        // two keys in each hand, in Symbols mode
    ChordRow numbers;        // the same chords in 123 mode
    ChordRow baseNote;       // the base chords hardest to remember
};

// The punctuation and accent-mark charts: one row of diagrams with the
// character of the Symbols mode above each and the other modes' below.
struct TwoModeChart {
    std::string heading;
    ChordRow above;
    ChordRow below;
};

// The control-chord chart.
struct ControlChord {
    ChartEntry chord;
    std::string keySymbol;  // the PC key drawn above the diagram, if any
};

struct NavigationMark {
    std::string keyString;
    std::string mark;     // as the picture's cells show it
    std::string meaning;  // as its legend explains it
};

struct NavigationChart {
    ChordRow arrowsAndPages;
    std::vector<ChordGroup> groups;  // Backspace and Space, in the letters column
    std::vector<NavigationMark> legend;
};

// The wiring schematic: each switch through a diode to a data pin, all of
// them back on one common line.
struct SchematicBranch {
    char switchName;
    int pin;
};

struct SchematicChart {
    std::string title;
    std::vector<SchematicBranch> branches;  // left hand a b c, right hand d e f
    int commonPin = 0;
    std::string diode;
};

MainCharactersChart MainCharacters();
Symbols123Chart Symbols123();
TwoModeChart Punctuation();
std::vector<ControlChord> Controls();
NavigationChart Navigation();
TwoModeChart Accents();
SchematicChart Schematic();

}  // namespace drev::charts
