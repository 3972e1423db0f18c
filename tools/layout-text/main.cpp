// drev-layout-text: the charts of the help windows as text, from the same
// content as the pictures. The build writes its man-page section into
// drev-keyboard(1); --text shows one chart as the chart window offers it,
// --reference every chord of every mode. --layout first reads them with a
// layout of one's own.
#include "charts/chart_text.h"
#include "charts/chord_reference.h"
#include "platform/layouts/layout_files.h"
#include "tools/layout-text/man_section.h"
#include "engine/text/shown_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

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
    std::cerr << "usage: drev-layout-text [--layout LAYOUT] --man | --reference | --text CHART\n"
                 "LAYOUT is a layout's name, a layout file or standard; CHART is one of:";
    for (drev::charts::Chart chart : drev::charts::AllCharts) std::cerr << ' ' << drev::charts::ChartName(chart);
    std::cerr << '\n';
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace drev::charts;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--layout") {
        drev::LoadedLayout loaded = drev::LoadNamedLayout(std::string(args[1]));
        if (!loaded.error.empty()) {
            std::cerr << drev::ShownText(loaded.error) << '\n';
            return 2;
        }
        drev::UseLayout(std::move(loaded.layout));
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::string_view option = !args.empty() ? args[0] : "";
    if (option == "--man" && args.size() == 1) {
        return Written(LayoutManSection());
    }
    if (option == "--reference" && args.size() == 1) {
        return Written(PlainText(ReferenceText()));
    }
    if (option == "--text" && args.size() == 2)
        for (Chart chart : AllCharts)
            if (ChartName(chart) == args[1]) {
                return Written(PlainText(TextOfChart(chart)));
            }
    return Usage();
}
