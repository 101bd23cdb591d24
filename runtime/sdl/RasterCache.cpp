#include "RasterCache.h"

#include "store/WholeFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// An entry is a 28-byte header, then the rows top to bottom, w * 4 bytes each.
// The header's fields are written one by one, little-endian, so the file has
// no padding and reads back the same whatever the compiler does with a struct:
//   0 magic (8 bytes)  8 width  12 height  16 SDL pixel format  (32 bits each)
//   20 hash of the SVG bytes (64 bits)
constexpr char kMagic[8] = {'l', 'u', 'd', 'o', 'r', 'a', 's', '2'};
constexpr size_t kHeaderBytes = 28;

void putLittle(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t getLittle(const char* in, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

}  // namespace

std::filesystem::path RasterCache::entry(const std::string& id, const std::string& svg, int w, int h) const {
    std::string name = id;
    for (char& c : name)
        if (c == '/') c = '_';
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "_%dx%d_%016llx.raw", w, h, static_cast<unsigned long long>(fnv1a(svg)));
    return folder_ / (name + suffix);
}

SDL_Surface* RasterCache::load(const std::string& id, const std::string& svg, int w, int h) const {
    if (folder_.empty() || w * h < kMinPixels) return nullptr;
    std::ifstream in(entry(id, svg, w, h), std::ios::binary);
    if (!in) return nullptr;
    char header[kHeaderBytes];
    if (!in.read(header, sizeof header)) return nullptr;
    const auto format = static_cast<uint32_t>(getLittle(header + 16, 4));
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || getLittle(header + 8, 4) != uint64_t(w) ||
        getLittle(header + 12, 4) != uint64_t(h) || getLittle(header + 20, 8) != fnv1a(svg) ||
        SDL_ISPIXELFORMAT_FOURCC(format) || SDL_BYTESPERPIXEL(format) != 4)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
        if (!in.read(static_cast<char*>(s->pixels) + y * s->pitch, std::streamsize(w) * 4)) {
            SDL_FreeSurface(s);
            return nullptr;  // cut short: rasterise instead
        }
    if (in.peek() != std::ifstream::traits_type::eof()) {
        SDL_FreeSurface(s);
        return nullptr;  // longer than its header says: not an entry of ours
    }
    return s;
}

void RasterCache::store(const std::string& id, const std::string& svg, int w, int h, SDL_Surface* s) const {
    if (folder_.empty() || w * h < kMinPixels || !s || s->format->BytesPerPixel != 4 || s->w != w || s->h != h) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::string bytes(kMagic, sizeof kMagic);
    bytes.reserve(kHeaderBytes + size_t(w) * size_t(h) * 4);
    putLittle(bytes, uint32_t(w), 4);
    putLittle(bytes, uint32_t(h), 4);
    putLittle(bytes, s->format->format, 4);
    putLittle(bytes, fnv1a(svg), 8);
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
    for (size_t i = 0; i + kMaxEntries < entries.size(); ++i) std::filesystem::remove(entries[i].second, ec);
}

}  // namespace rt::sdl
