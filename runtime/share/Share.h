#pragma once
// Pictures of the screen and handing them on. The default can read no frame
// back and shares nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rt {

class Runtime;

// 8-bit red, green and blue, rows from the top, no alpha.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// What a share step managed to do.
struct ShareOutcome {
    bool textCopied = false;  // the text is on the clipboard
    bool fileOpened = false;  // the file was handed to the desktop's viewer
    bool pictureKept = true;  // the file stays in a folder the player can open (not so inside a browser)
};

class Share {
public:
    virtual ~Share() = default;
    // Draws the runtime's current frame and reads it back at the screen's pixel size; false when there is no screen.
    virtual bool captureScreen(Runtime&, RgbImage&) { return false; }
    // The image as PNG bytes; empty when it cannot be encoded.
    virtual std::vector<uint8_t> encodePng(const RgbImage&) { return {}; }
    // Hands a text and one file to whatever shares things on this system.
    virtual ShareOutcome shareFile(const std::string& /*text*/, const std::filesystem::path& /*file*/) { return {}; }
};

}  // namespace rt
