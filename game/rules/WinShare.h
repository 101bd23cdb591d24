#pragma once
// A seat's share of wins over many seeded matches, with its 95% interval
// (Wilson's, which stays inside 0..1 and holds for shares near either end),
// for the reports that weigh one computer level against another.
#include <cmath>

namespace rules {

struct WinShare {
    double share = 0, low = 0, high = 0;
};

// `wins` of `matches`; all zero when no match was played.
inline WinShare winShare(int wins, int matches) {
    if (matches <= 0) return {};
    const double z = 1.959964, n = matches, p = wins / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {p, centre - half, centre + half};
}

}  // namespace rules
