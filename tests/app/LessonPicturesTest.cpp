// The build pictures every tutorial lesson with the game's own renderer:
// each picture is there, at its lesson's size, and shows a board (many
// colours, the seats' own among them), not a blank or a missing picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "data/Lessons.h"
#include "platform/ContentFolder.h"
#include "platform/Platform.h"

namespace {

TEST(LessonPicturesTest, EachLessonIsPicturedAtItsSizeAndShowsTheBoard) {
    const std::filesystem::path content = rt::Platform().readOnlyFolder();
    const lessons::Lessons all = lessons::load(content / "data" / "lessons.json");
    ASSERT_TRUE(all.problems.empty()) << all.problems.front();
    ASSERT_FALSE(all.all.empty());
    for (const lessons::Lesson& l : all.all) {
        SCOPED_TRACE(l.name);
        std::filesystem::path file;
        for (const std::filesystem::path& folder : rt::pictureFolders(content))
            if (std::filesystem::exists(folder / "lessons" / (l.name + ".png"))) file = folder / "lessons" / (l.name + ".png");
        ASSERT_FALSE(file.empty()) << "no picture of the lesson where the game looks for pictures";
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, int(l.size.x));
        EXPECT_EQ(s->h, int(l.size.y));
        std::set<uint32_t> colours;
        long magenta = 0, blue = 0;
        for (int y = 0; y < s->h; y += 2)
            for (int x = 0; x < s->w; x += 2) {
                const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                colours.insert(uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3));
                magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
                blue += p[2] > p[0] + 80 && p[2] > p[1] + 40;  // seat 1's yard, pieces or display
            }
        EXPECT_GT(colours.size(), 200u) << "too few colours for a board";
        EXPECT_EQ(magenta, 0) << "a picture was missing when it was rendered";
        EXPECT_GT(blue, 200) << "no sign of the player's blue seat";
        SDL_FreeSurface(s);
    }
}

}  // namespace
