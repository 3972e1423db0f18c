// drev-layout-text: the charts of the help windows as text, from the same
// content as the pictures. The build writes its man-page section into
// drev-keyboard(1); --text shows one chart as the chart window offers it,
// --reference every chord of every mode.
#include "chart_text.h"
#include "chord_reference.h"
#include "man_section.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The text on standard output; a full disk or a closed pipe is a failure
// said in one line, not a silent success.
int Written(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::cerr << "drev-layout-text: cannot write to standard output: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}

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
        return Written(LayoutManSection());
    }
    if (option == "--reference" && argc == 2) {
        return Written(PlainText(ReferenceText()));
    }
    if (option == "--text" && argc == 3)
        for (Chart chart : AllCharts)
            if (ChartName(chart) == argv[2]) {
                return Written(PlainText(TextOfChart(chart)));
            }
    return Usage();
}
