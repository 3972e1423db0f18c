// The p-th percentile (0 to 1) of measured values, by the nearest rank below.
#pragma once

#include <algorithm>
#include <vector>

namespace drev::bench {

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace drev::bench
