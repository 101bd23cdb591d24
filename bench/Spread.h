#pragma once
// The fastest and the slowest repetition, besides the mean, median and
// standard deviation that --benchmark_repetitions reports: on a shared
// machine the spread is what says whether two figures differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

// For ->Apply(): adds the "min" and "max" aggregates to a benchmark.
inline void minAndMax(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace bench
