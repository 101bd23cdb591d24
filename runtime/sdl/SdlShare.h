#pragma once
// Screenshots and sharing on a desktop. There is no share sheet: the text
// goes to the clipboard and the picture opens in the desktop's viewer.
#include <functional>

#include "share/Share.h"

namespace rt::sdl {

class SdlShare : public Share {
public:
    // Reads the runtime's current frame as RGB rows; false when it cannot.
    using Capture = std::function<bool(Runtime&, RgbImage&)>;
    // `openFiles`: hand shared files to the desktop (off for offscreen runs, which have no desktop).
    SdlShare(Capture capture, bool openFiles) : capture_(std::move(capture)), openFiles_(openFiles) {}

    bool captureScreen(Runtime& rt, RgbImage& out) override { return capture_(rt, out); }
    std::vector<uint8_t> encodePng(const RgbImage& image) override;
    ShareOutcome shareFile(const std::string& text, const std::filesystem::path& file) override;

private:
    Capture capture_;
    bool openFiles_;
};

}  // namespace rt::sdl
