/*
 * Stores rasterised pictures as raw files: a 32-byte header, then the pixel rows at four bytes a
 * pixel. The file name is built from the picture's id, its size and a hash of its SVG text, so
 * load and store reach the same file for the same input, and a changed picture or window size
 * simply misses. A miss of any kind gives null and leaves rasterising to the caller, who can then
 * hand the result to store. Storing an entry also removes the oldest ones beyond the limit.
 */
#include "RasterCache.h"

#include "store/WholeFile.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>
#include <system_error>

namespace rt::sdl {

namespace {

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct Header {
    char magic[8] = {'l', 'u', 'd', 'o', 'r', 'a', 's', '1'};
    int32_t w = 0, h = 0;
    uint32_t format = 0;
    uint32_t reserved = 0;  // written as zeros: a header has no stray bytes on disk
    uint64_t source = 0;    // hash of the SVG bytes
};
static_assert(sizeof(Header) == 32, "a header is written whole, with no padding between its fields");

}  // namespace

std::filesystem::path RasterCache::entry(const std::string& id, const std::string& svg, int w, int h) const {
    std::string name = id;
    for (char& c : name)
        if (c == '/') c = '_';
    char suffix[64];
    // For example "menu/board" at 512 by 400 becomes "menu_board_512x400_" followed by 16 hex
    // digits and ".raw"; prune finds entries by that extension.
    std::snprintf(suffix, sizeof suffix, "_%dx%d_%016llx.raw", w, h, static_cast<unsigned long long>(fnv1a(svg)));
    return folder_ / (name + suffix);
}

SDL_Surface* RasterCache::load(const std::string& id, const std::string& svg, int w, int h) const {
    // 300 by 200 is 60000 pixels, below the 65536 of kMinPixels, so it never touches the disk;
    // store applies the same limit.
    if (folder_.empty() || w * h < kMinPixels) return nullptr;
    std::ifstream in(entry(id, svg, w, h), std::ios::binary);
    if (!in) return nullptr;
    Header want, got;
    want.w = w;
    want.h = h;
    want.source = fnv1a(svg);
    if (!in.read(reinterpret_cast<char*>(&got), sizeof got)) return nullptr;
    if (std::string(got.magic, 8) != std::string(want.magic, 8) || got.w != w || got.h != h || got.source != want.source)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, got.format);
    if (!s) return nullptr;
    // Rows are read one at a time because a surface's pitch can be wider than w * 4, while the
    // file holds no padding.
    for (int y = 0; y < h; ++y)
        if (!in.read(static_cast<char*>(s->pixels) + y * s->pitch, std::streamsize(w) * 4)) {
            SDL_FreeSurface(s);
            return nullptr;  // cut short: rasterise instead
        }
    return s;
}

void RasterCache::store(const std::string& id, const std::string& svg, int w, int h, SDL_Surface* s) const {
    if (folder_.empty() || w * h < kMinPixels || !s || s->format->BytesPerPixel != 4 || s->w != w || s->h != h) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    Header hd;
    hd.w = w;
    hd.h = h;
    hd.format = s->format->format;
    hd.source = fnv1a(svg);
    std::string bytes(reinterpret_cast<const char*>(&hd), sizeof hd);
    bytes.reserve(sizeof hd + size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) bytes.append(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(w) * 4);
    if (!writeWholeFile(entry(id, svg, w, h), bytes)) return;  // whole entries only
    prune();
}

void RasterCache::prune() const {
    // Old window sizes and old pictures leave entries behind: keep the newest.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> entries;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
        if (e.path().extension() == ".raw") entries.push_back({e.last_write_time(ec), e.path()});
    if (entries.size() <= kMaxEntries) return;
    std::sort(entries.begin(), entries.end());
    // With 50 entries and a limit of 48, i takes 0 and 1, the two oldest after the sort.
    for (size_t i = 0; i + kMaxEntries < entries.size(); ++i) std::filesystem::remove(entries[i].second, ec);
}

}  // namespace rt::sdl
