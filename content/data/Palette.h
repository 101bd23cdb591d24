#pragma once
// The game's colours (see docs/look.md). Seat colours are told apart by hue
// and lightness, and each also carries its own symbol.
#include "core/Math.h"

namespace palette {

inline const rt::Color kInk = rt::Color::rgb(0x1B2340);        // text on light panels
inline const rt::Color kPaper = rt::Color::rgb(0xFFFFFF);      // text on dark
inline const rt::Color kNight = rt::Color::rgb(0x141B33);      // background top
inline const rt::Color kDim = rt::Color::rgb(0x0B1022, 0.72f); // behind overlays
inline const rt::Color kPanel = rt::Color::rgb(0xF6F1E7);      // overlay panels
inline const rt::Color kGold = rt::Color::rgb(0xFFC83D);
inline const rt::Color kQuiet = rt::Color::rgb(0x4A5370);     // captions and counts on light panels
inline const rt::Color kEditing = rt::Color::rgb(0x1D4C9E);   // a field being edited: its ring, caret and selection
inline const rt::Color kWarning = rt::Color::rgb(0xB3261E);   // a limit reached, on light panels
// The statistics' bars on light panels: told apart by lightness as well as
// hue, and a won match's bar is the tallest.
inline const rt::Color kResultWon = rt::Color::rgb(0x1F7D51);
inline const rt::Color kResultLost = rt::Color::rgb(0xD0383E);
inline const rt::Color kResultLeft = rt::Color::rgb(0xA7AFC2);
inline const rt::Color kResultPlayed = rt::Color::rgb(0x1D4C9E);

}  // namespace palette
