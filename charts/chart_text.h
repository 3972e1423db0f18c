// The charts as plain text, from the same content as the pictures: the
// chart windows offer it to screen readers and the keyboard, and the man
// page lists it. Each line of a layout chart reads "WHAT = CHORD", what a
// chord types (in words where the picture shows a glyph) and its keys,
// such as "h = A+D+E", with a note in brackets where the picture adds one.
#pragma once

#include "charts/chart_content.h"

#include <string>
#include <string_view>
#include <vector>

namespace drev::charts {

enum class Chart { MainCharacters, Symbols123, Punctuation, Controls, Navigation, Accents, Schematic };

inline constexpr Chart AllCharts[] = {Chart::MainCharacters, Chart::Symbols123, Chart::Punctuation,
                                      Chart::Controls,       Chart::Navigation, Chart::Accents,
                                      Chart::Schematic};

struct ChartTextSection {
    std::string heading;
    int column = 0;  // the layout column its chords are read in; 0 for no chords
    std::vector<std::string> lines;
};

struct ChartText {
    std::string title;
    std::string intro;  // how to read the lines
    std::vector<ChartTextSection> sections;
};

ChartText TextOfChart(Chart chart);

// The chart's short name: "main-characters", "symbols-123", "punctuation",
// "controls", "navigation", "accents", "schematic".
std::string_view ChartName(Chart chart);

// "h = A+D+E", "Ctrl+Left arrow = A+B+C+E (word left)".
std::string EntryLine(const ChartEntry& entry);

// The title, the intro, and each section's heading and lines, one per line,
// with an empty line before each section.
std::string PlainText(const ChartText& text);

}  // namespace drev::charts
