// Small statistics of distance lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lumigrab::trainer {

// The value below which the share q of the values lie (0 for none).
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

// Percentage of the values above (or below) the limit.
inline double Share(const std::vector<double>& values, double limit, bool above) {
    if (values.empty())
        return 0;
    const auto count = std::count_if(values.begin(), values.end(),
                                     [&](double v) { return above ? v > limit : v < limit; });
    return 100.0 * count / values.size();
}

}  // namespace lumigrab::trainer
