/*
 * Splits both versions into numbers and compares them from the left, so "1.10" counts as later
 * than "1.9", which a plain text comparison would get wrong.
 */
#include "services/web/Versions.h"

#include <optional>
#include <vector>

namespace Versions {

namespace {

std::optional<std::vector<long>> parse(const std::string& v) {
    std::vector<long> parts;
    long cur = 0;
    int digits = 0;
    for (char c : v) {
        if (c >= '0' && c <= '9') {
            // Nine digits at most: 999999999 still fits a 32-bit long, so `cur` cannot overflow.
            if (++digits > 9) return std::nullopt;
            cur = cur * 10 + (c - '0');
        } else if (c == '.' && digits > 0) {
            parts.push_back(cur);
            cur = 0;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    // Catches empty text and a trailing dot, as in "1.2.".
    if (digits == 0) return std::nullopt;
    parts.push_back(cur);
    return parts;
}

}  // namespace

bool isNewer(const std::string& offered, const std::string& own) {
    auto a = parse(offered), b = parse(own);
    if (!a || !b) return false;
    for (size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
        // A missing part counts as 0, so "1.2" equals "1.2.0".
        long x = i < a->size() ? (*a)[i] : 0, y = i < b->size() ? (*b)[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace Versions
