#pragma once
// Rasterised pictures kept on disk between runs, so that a start need not
// rasterise the large pictures again. Each entry names the exact bytes of the
// SVG it was made from (by their hash): a changed picture is rasterised anew.
#include <SDL.h>

#include <filesystem>
#include <string>

namespace rt::sdl {

class RasterCache {
public:
    // `folder`: where entries live; empty keeps nothing.
    explicit RasterCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The picture rasterised earlier from these SVG bytes at this size, or null.
    SDL_Surface* load(const std::string& id, const std::string& svg, int w, int h) const;
    // Keeps a rasterised picture (only large ones: small ones are quick to redo).
    void store(const std::string& id, const std::string& svg, int w, int h, SDL_Surface* s) const;

    static constexpr int kMinPixels = 256 * 256;
    static constexpr size_t kMaxEntries = 48;

private:
    std::filesystem::path entry(const std::string& id, const std::string& svg, int w, int h) const;
    void prune() const;
    std::filesystem::path folder_;
};

}  // namespace rt::sdl
