#pragma once
// The game's typeface, found through fontconfig wherever the system keeps its
// fonts: Noto Sans, else DejaVu Sans, else the system's sans-serif face.
#include <string>

namespace rt::sdl {

// The file of a regular (or bold) sans-serif face that can be drawn with; empty when the system has none.
std::string findFont(bool bold);

}  // namespace rt::sdl
