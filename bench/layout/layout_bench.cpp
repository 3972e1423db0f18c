// Layouts of one's own: reading a file of all 290 cells and filling the
// tables with it (the program does both once, at start), and drawing every
// chart from the tables at run time, as the windows do with a layout.
#include "engine/layout/chord_layout.h"
#include "engine/chord_tables.h"
#include "engine/layout/layout_file.h"
#include "tools/make-assets/pictures.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Every cell of rows 1 to 58, each a letter beyond Windows-1252 and a word,
// by its keys, with a comment line before each chord.
std::string AllCells() {
    std::string text = "name Every cell\nlanguage pl\n";
    for (int row = 1; row < drev::ShiftChordRow; ++row) {
        text += "# row " + std::to_string(row) + "\n";
        for (int column = 1; column <= drev::LayoutColumnCount; ++column)
            text += drev::ChordKeys(drev::ChordOfRow(row)) + "  " + std::string(drev::LayoutColumnName(column)) +
                    "  \xC5\x82{ENTER}word " + std::to_string(row * 10 + column) + "\n";
    }
    return text;
}

void BM_ReadLayoutOfAll290Cells(benchmark::State& state) {
    const std::string text = AllCells();
    for (auto _ : state) {
        drev::LayoutReading reading = drev::ReadLayoutText(text, "all.layout");
        if (!reading.layout || reading.layout->cells.size() != 290) state.SkipWithError("not 290 cells");
        benchmark::DoNotOptimize(reading);
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadLayoutOfAll290Cells)->Unit(benchmark::kMicrosecond);

void BM_FillTablesWithAll290Cells(benchmark::State& state) {
    drev::LayoutReading reading = drev::ReadLayoutText(AllCells(), "all.layout");
    drev::UseLayout(std::make_shared<const drev::ChordLayout>(std::move(*reading.layout)));
    drev::ChordTables tables;
    for (auto _ : state) {
        drev::FillChordTables(tables);
        benchmark::DoNotOptimize(tables);
    }
    drev::UseLayout(nullptr);
}
BENCHMARK(BM_FillTablesWithAll290Cells)->Unit(benchmark::kMicrosecond);

// The six charts, drawn as the windows draw them for a layout (the
// schematic, the device and the icon never follow a layout).
void BM_DrawAllChartsAtRunTime(benchmark::State& state) {
    drev::LayoutReading reading = drev::ReadLayoutText(AllCells(), "all.layout");
    if (state.range(0) == 1)
        drev::UseLayout(std::make_shared<const drev::ChordLayout>(std::move(*reading.layout)));
    for (auto _ : state)
        for (const drev::assets::Picture& picture : drev::assets::AllPictures()) {
            const std::string name = picture.fileName;
            if (name == "device_front.png" || name == "schematic.png" || name == "back_panel.png" ||
                name == "icon.png")
                continue;
            benchmark::DoNotOptimize(picture.draw());
        }
    drev::UseLayout(nullptr);
}
BENCHMARK(BM_DrawAllChartsAtRunTime)->Arg(0)->Arg(1)->ArgName("every_cell_changed")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
