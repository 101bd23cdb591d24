#pragma once
// Screenshots and sharing in a browser. A screenshot is the canvas read back
// after the frame is drawn on it, and its PNG is the browser's own encoder's.
// Sharing hands the picture and the invitation to the system's share sheet
// where the browser has Web Share for files (phones), and copies the
// invitation to the clipboard as well, since many share targets keep the
// picture and drop the text. Without Web Share the invitation is only copied:
// the picture is not offered as a download, because a player who taps Share
// expects something to send, not a file left in the downloads at every tap.
//
// Both are asked for within the tap's user activation, which a browser
// demands of each. A finger activates the page only when it lifts, and the
// game acts when it goes down, so a step asked for while a finger is still
// down is done at its lift. What the outcome reports is what was handed on:
// the clipboard's write and the share sheet finish later, out of the game's
// sight (a refusal is written to the browser's console). The text counts as
// copied only where the clipboard can be written (a secure page that has the
// focus, and the permission not denied).
#include <functional>

#include "share/Share.h"

namespace rt::web {

class WebShare : public Share {
public:
    // Draws the runtime's current frame onto the canvas.
    using Draw = std::function<void(Runtime&)>;
    explicit WebShare(Draw draw) : draw_(std::move(draw)) {}

    // Draws the frame, then reads the canvas's pixels at its own size; false when it cannot be read.
    bool captureScreen(Runtime& rt, RgbImage& out) override;
    // The browser's PNG of the image; empty when it cannot make one.
    std::vector<uint8_t> encodePng(const RgbImage& image) override;
    // The file's picture to the share sheet where there is one, and the text to the clipboard where it can go.
    ShareOutcome shareFile(const std::string& text, const std::filesystem::path& file) override;

private:
    Draw draw_;
};

}  // namespace rt::web
