#pragma once
// How a line of text fits the width of its box: shrunk as a whole down to a
// smallest scale and, past that, cut after a whole character and ended with
// an ellipsis, so that it never runs out of its box.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

struct TextFit {
    std::string shown;  // the text, or its start followed by "…"
    float scale = 1;    // of its natural size
    bool cut = false;   // an ellipsis stands for the rest

    // Fits `text` into `width`, where measure(s) is the natural width of s.
    // `minScale` (0 to 1) is the smallest scale allowed; 0 never cuts.
    static TextFit of(std::string_view text, float width, float minScale, const std::function<float(std::string_view)>& measure);
};

}  // namespace rt
