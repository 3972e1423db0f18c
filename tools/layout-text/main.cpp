// drev-layout-text: the charts of the help windows as text, from the same
// content as the pictures. The build writes its man-page section into
// drev-keyboard(1); --text shows one chart as the chart window offers it,
// --reference every chord of every mode.
#include "chart_text.h"
#include "chord_reference.h"
#include "man_section.h"

#include <iostream>
#include <string_view>

namespace {

int Usage() {
    std::cerr << "usage: drev-layout-text --man | --reference | --text CHART\n"
                 "CHART is one of:";
    for (drev::charts::Chart chart : drev::charts::AllCharts) std::cerr << ' ' << drev::charts::ChartName(chart);
    std::cerr << '\n';
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace drev::charts;
    const std::string_view option = argc > 1 ? argv[1] : "";
    if (option == "--man" && argc == 2) {
        std::cout << LayoutManSection();
        return 0;
    }
    if (option == "--reference" && argc == 2) {
        std::cout << PlainText(ReferenceText());
        return 0;
    }
    if (option == "--text" && argc == 3)
        for (Chart chart : AllCharts)
            if (ChartName(chart) == argv[2]) {
                std::cout << PlainText(TextOfChart(chart));
                return 0;
            }
    return Usage();
}
