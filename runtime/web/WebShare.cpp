/*
 * Captures the canvas as RGB bytes, has the page encode them as PNG, and hands a saved file's
 * bytes to the page with the text. Both the canvas and the PNG are fetched in two stages: the size
 * first, then a copy into a buffer made to fit.
 */
#include "WebShare.h"

#include <fstream>
#include <iterator>

#include "Net.h"

namespace rt::web {

bool WebShare::captureScreen(Runtime& rt, RgbImage& out) {
    draw_(rt);
    int size[2];
    if (!ludo_web_canvas_size(size)) return false;
    out.width = size[0];
    out.height = size[1];
    // Three bytes a pixel, multiplied as size_t so the product does not overflow int: 1000 by 500
    // takes 1,500,000.
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    if (ludo_web_canvas_read(out.pixels.data(), out.width, out.height)) return true;
    // A failed read empties the image, while a failed size query above leaves it as the caller
    // passed it.
    out = {};
    return false;
}

std::vector<uint8_t> WebShare::encodePng(const RgbImage& image) {
    std::vector<uint8_t> png;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * size_t(image.height) * 3) return png;
    const int bytes = ludo_web_png(image.pixels.data(), image.width, image.height);
    if (bytes <= 0) return png;
    png.resize(size_t(bytes));
    ludo_web_png_take(png.data());
    return png;
}

ShareOutcome WebShare::shareFile(const std::string& text, const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty, and the call below still goes out with the text
    // and zero picture bytes.
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bit 0: handed to the share sheet; bit 1: the text's copy asked for.
    const int done = ludo_web_share(text.c_str(), reinterpret_cast<const uint8_t*>(png.data()), int(png.size()),
                                    file.filename().string().c_str());
    ShareOutcome o;
    o.fileOpened = (done & 1) != 0;
    o.textCopied = (done & 2) != 0;
    o.pictureKept = false;  // in the page's own files, out of the player's reach
    return o;
}

}  // namespace rt::web
