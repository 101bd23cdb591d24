#include "draw/TextFit.h"

#include <algorithm>

#include "core/Utf8.h"

namespace rt {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The first `n` characters of `text` with the ellipsis after them; no blank
// is left standing before the ellipsis.
std::string cutAfter(std::string_view text, size_t n) {
    std::string_view start = text.substr(0, utf8::prefix(text, n));
    while (!start.empty() && (start.back() == ' ' || start.back() == '\t')) start.remove_suffix(1);
    return std::string(start) + std::string(kEllipsis);
}

}  // namespace

TextFit TextFit::of(std::string_view text, float width, float minScale, const std::function<float(std::string_view)>& measure) {
    const float natural = measure(text);
    if (width <= 0 || natural <= width) return {std::string(text), 1, false};
    const float shrink = width / natural;
    if (shrink >= minScale) return {std::string(text), shrink, false};
    // At the smallest scale, the longest start that leaves room for the ellipsis.
    const float room = width / minScale;
    size_t lo = 0, hi = utf8::length(text);  // `lo` characters fit; `hi` do not
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (measure(cutAfter(text, mid)) <= room) lo = mid;
        else hi = mid;
    }
    TextFit fit{cutAfter(text, lo), minScale, true};
    // Not even the ellipsis fits: it shrinks after all, rather than spill.
    if (const float w = measure(fit.shown); w > room) fit.scale = width / w;
    return fit;
}

}  // namespace rt
