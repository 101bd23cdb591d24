/*
 * Encodes RGB pictures as PNG in memory and hands a text and a file to the desktop. encodePng
 * wraps the caller's pixels in a surface and lets SDL_image write through a custom stream that
 * grows the result vector. shareFile reports the clipboard and the opening of the file separately,
 * so one can fail without the other.
 */
#include "SdlShare.h"

#include <SDL.h>
#include <SDL_image.h>

namespace rt::sdl {

namespace {

// An SDL stream that appends to a byte vector.
SDL_RWops* vectorWriter(std::vector<uint8_t>& out) {
    // Borrows `out`, which must outlive the stream.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &out;
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t num) -> size_t {
        auto& v = *static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        v.insert(v.end(), p, p + size * num);
        return num;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    rw->size = [](SDL_RWops* ctx) -> Sint64 { return Sint64(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    return rw;
}

}  // namespace

std::vector<uint8_t> SdlShare::encodePng(const RgbImage& image) {
    std::vector<uint8_t> png;
    // Rows are packed: 4 x 2 pixels need 4 * 2 * 3 = 24 bytes.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * size_t(image.height) * 3) return png;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 24,
                                                        image.width * 3, SDL_PIXELFORMAT_RGB24);
    SDL_RWops* rw = s ? vectorWriter(png) : nullptr;
    // The 1 makes SDL_image close the stream; a failed save drops bytes already written.
    if (!rw || IMG_SavePNG_RW(s, rw, 1) != 0) png.clear();
    if (s) SDL_FreeSurface(s);
    return png;
}

ShareOutcome SdlShare::shareFile(const std::string& text, const std::filesystem::path& file) {
    ShareOutcome o;
    o.textCopied = SDL_SetClipboardText(text.c_str()) == 0;
    if (openFiles_) {
        const std::string url = "file://" + std::filesystem::absolute(file).string();
        o.fileOpened = SDL_OpenURL(url.c_str()) == 0;
    }
    return o;
}

}  // namespace rt::sdl
