// The raster cache's file: a fixed little-endian header with no padding, and
// any entry that does not match it exactly is refused.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "sdl/RasterCache.h"

namespace fs = std::filesystem;

namespace {

// Stores one generated picture through the cache before each test, then works on the bytes of the
// file this leaves on disk. The fixture keeps the file's path and its original content: one test
// compares header and rows with the surface byte by byte, the other overwrites the file with
// altered copies and asks the cache to load it again. The picture's rows take more room in memory
// than their pixels need, so a store that wrote the memory as one block would be noticed.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed before this returns and the
    // next load sees all of it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds the string byte by byte because the fields contain zeros, at which a string made from a
// plain literal would end.
std::string bytes(std::initializer_list<unsigned> list) {
    std::string out;
    for (unsigned b : list) out.push_back(static_cast<char>(b));
    return out;
}

class RasterCacheTest : public ::testing::Test {
protected:
    static constexpr int w = 300, h = 260;
    static constexpr int pitch = w * 4 + 12;  // rows padded in memory, as SDL may give them
    const std::string svg = "<svg>board</svg>";

    void SetUp() override {
        // 1212 * 260 / 4 = 78780 values, 303 to a row: 300 pixels and 3 of padding.
        pixels.resize(size_t(pitch) * h / 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y) * pitch / 4 + x] = Uint32(x * 7919 + y * 104729) | 0xff000000u;
        // The surface borrows this memory and does not copy it, so the vector must not be resized
        // while the surface exists.
        surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        cache.store("board/board", svg, w, h, surface);
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(tmp)) entries.push_back(e.path());
        ASSERT_EQ(entries.size(), 1u);
        file = entries[0];
        stored = readAll(file);
    }
    void TearDown() override {
        SDL_FreeSurface(surface);
        // The folder is named after the process, so the next test in the same process uses it
        // again, and SetUp expects to find exactly one entry.
        fs::remove_all(tmp);
    }
    // The entry's rows as the surface holds them, without the memory padding.
    std::string rows() const {
        std::string out;
        for (int y = 0; y < h; ++y) out.append(reinterpret_cast<const char*>(pixels.data()) + size_t(y) * pitch, size_t(w) * 4);
        return out;
    }
    bool loads() const {
        SDL_Surface* back = cache.load("board/board", svg, w, h);
        SDL_FreeSurface(back);
        return back != nullptr;
    }

    fs::path tmp = fs::temp_directory_path() / ("ludo-rasters-" + std::to_string(::getpid()));
    // Built from tmp, so it has to be declared after it.
    rt::sdl::RasterCache cache{tmp};
    std::vector<Uint32> pixels;
    SDL_Surface* surface = nullptr;
    fs::path file;
    std::string stored;
};

TEST_F(RasterCacheTest, AnEntryIsTheFixedHeaderThenTheRowsWithoutPadding) {
    // The name ends in the SVG's hash, which the header repeats little-endian.
    const std::string name = file.filename().string();
    ASSERT_EQ(name.rfind("board_board_300x260_", 0), 0u) << name;
    // The prefix checked above is 20 characters long; the 16 hex digits after it are the 64-bit
    // hash.
    const uint64_t hash = std::stoull(name.substr(20, 16), nullptr, 16);
    std::string hashBytes;
    // Lowest byte first: a hash of 0x0102030405060708 would give 08, 07 and so on down to 01.
    for (int i = 0; i < 8; ++i) hashBytes.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));

    // The header is 8 bytes of magic, three 4-byte fields and the 8-byte hash, 28 in all; with 300
    // * 260 * 4 bytes of pixels the file has 312028.
    ASSERT_EQ(stored.size(), 28u + size_t(w) * h * 4);
    EXPECT_EQ(stored.substr(0, 8), "ludoras2");
    EXPECT_EQ(stored.substr(8, 4), bytes({0x2c, 0x01, 0x00, 0x00}));   // width 300
    EXPECT_EQ(stored.substr(12, 4), bytes({0x04, 0x01, 0x00, 0x00}));  // height 260
    EXPECT_EQ(stored.substr(16, 4), bytes({0x04, 0x20, 0x36, 0x16}));  // SDL_PIXELFORMAT_ARGB8888
    EXPECT_EQ(stored.substr(20, 8), hashBytes);
    EXPECT_TRUE(stored.substr(28) == rows()) << "the rows differ from the surface's";

    SDL_Surface* back = cache.load("board/board", svg, w, h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    // Each side steps by its own pitch, since the loaded surface may pad its rows differently.
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const char*>(back->pixels) + size_t(y) * back->pitch,
                              reinterpret_cast<const char*>(pixels.data()) + size_t(y) * pitch, size_t(w) * 4),
                  0)
            << "row " << y;
    SDL_FreeSurface(back);
}

TEST_F(RasterCacheTest, AnEntryThatIsCutShortLongerOrWronglyHeadedIsRefused) {
    ASSERT_TRUE(loads());
    // Overwrites bytes in a copy without changing its length, so these cases differ from a good
    // entry in one header field only. The width bytes 2d 01, for example, read as 301 instead of
    // 300.
    auto with = [&](size_t at, const std::string& b) { return std::string(stored).replace(at, b.size(), b); };
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut in the magic", stored.substr(0, 7)},
        {"cut in the hash", stored.substr(0, 27)},
        {"the header alone", stored.substr(0, 28)},
        {"one pixel byte short", stored.substr(0, stored.size() - 1)},
        {"one byte too many", stored + "x"},
        {"the padded layout of before", with(0, "ludoras1")},
        {"another width", with(8, bytes({0x2d, 0x01, 0x00, 0x00}))},
        {"another height", with(12, bytes({0x04, 0x02, 0x00, 0x00}))},
        {"an unknown pixel format", with(16, bytes({0x00, 0x00, 0x00, 0x00}))},
        {"three bytes a pixel (RGB24)", with(16, bytes({0x03, 0x18, 0x10, 0x17}))},
        {"a planar format (YV12)", with(16, "YV12")},
        {"another picture's hash", with(20, std::string(8, '\x5a'))},
    };
    for (const Case& c : cases) {
        writeAll(file, c.content);
        EXPECT_FALSE(loads()) << c.what;
    }
    // With the original bytes back the entry loads again, so the refusals came from the content
    // and not from the file's name or place.
    writeAll(file, stored);
    EXPECT_TRUE(loads());
}

}  // namespace
