// The window's place between runs: the environment over the settings file,
// malformed values ignored, and only real changes written back.
#include <gtest/gtest.h>

#include <map>

#include "sdl/WindowPlace.h"
#include "core/Log.h"
#include "platform/Platform.h"
#include "store/SettingsStore.h"

namespace {

// A platform whose environment is a plain map, so the tests neither read nor change the real
// process variables.
class Environment : public rt::Platform {
public:
    std::map<std::string, std::string> vars;
    std::string environment(const std::string& name) const override {
        // find rather than [], which would insert the missing name and cannot be used in a const
        // method. An unset variable reads as an empty string.
        auto it = vars.find(name);
        return it == vars.end() ? "" : it->second;
    }
};

TEST(WindowPlace, SizesAreWxHWithinTheWindowsLimits) {
    struct Case { const char* text; bool ok; int w, h; };
    // The whole text must match: a sign, a capital X, a trailing space or a missing side refuses
    // it. 270x480 passes on the limit and 269x480 fails by one pixel.
    const Case cases[] = {{"600x1000", true, 600, 1000}, {"270x480", true, 270, 480}, {"269x480", false, 0, 0},
                          {"600x", false, 0, 0},         {"x600", false, 0, 0},        {"600X1000", false, 0, 0},
                          {"-600x1000", false, 0, 0},    {"600x1000 ", false, 0, 0},   {"99999999x99999999", false, 0, 0},
                          {"20000x1000", false, 0, 0},   {"", false, 0, 0}};
    for (const Case& c : cases) {
        // Refused rows expect 0 for both, so half a parse, such as the 600 of "600x", must not
        // leak out.
        int w = 0, h = 0;
        EXPECT_EQ(rt::sdl::parseWindowSize(c.text, 270, 480, w, h), c.ok) << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST(WindowPlace, TheEnvironmentWinsOverTheFileAndBadValuesAreIgnoredWithAWarning) {
    rt::MemoryStore store;
    // Plays the part of the settings file for all three reads below.
    rt::sdl::WindowPlace{700, 1200, 40, 50, true, false}.write(store);
    Environment env;
    rt::Log log;
    rt::LogCapture seen(log);
    rt::sdl::WindowPlace p = rt::sdl::WindowPlace::read(store, env, log);
    EXPECT_EQ(p.width, 700);
    EXPECT_EQ(p.height, 1200);
    EXPECT_TRUE(p.hasPosition);
    EXPECT_EQ(p.x, 40);
    EXPECT_FALSE(p.fullscreen);

    env.vars = {{"LUDO_WINDOW_SIZE", "540x960"}, {"LUDO_FULLSCREEN", "yes"}};
    p = rt::sdl::WindowPlace::read(store, env, log);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    EXPECT_TRUE(p.fullscreen);
    // The capture gathers lines over every read, so this must come before the bad values are set.
    EXPECT_TRUE(seen.lines().empty());

    // Assigning replaces the whole map, so nothing of the good values remains and each setting
    // falls back to the stored one.
    env.vars = {{"LUDO_WINDOW_SIZE", "tiny"}, {"LUDO_FULLSCREEN", "maybe"}};
    p = rt::sdl::WindowPlace::read(store, env, log);
    EXPECT_EQ(p.width, 700);  // the file's, untouched by the bad variable
    EXPECT_FALSE(p.fullscreen);
    EXPECT_TRUE(seen.contains("LUDO_WINDOW_SIZE='tiny'"));
    EXPECT_TRUE(seen.contains("LUDO_FULLSCREEN='maybe'"));
}

TEST(WindowPlace, AHandEditedFileCannotOpenAnImpossibleWindow) {
    rt::MemoryStore store;
    // One side is under the smallest width and the other far too large; the saved size is then
    // dropped, leaving width 0.
    store.setInt("WindowWidth", 5);
    store.setInt("WindowHeight", 100000);
    store.setString("WindowX", "left");
    Environment env;
    rt::Log log;
    log.setQuiet(true);
    rt::sdl::WindowPlace p = rt::sdl::WindowPlace::read(store, env, log);
    EXPECT_EQ(p.width, 0);  // the game picks a size that fits
    EXPECT_FALSE(p.hasPosition);
}

TEST(WindowPlace, ClosingAnUnmovedWindowWritesNothing) {
    rt::MemoryStore store;
    const rt::sdl::WindowPlace place{600, 1000, 10, 20, true, true};
    place.write(store);
    // The flush clears the dirty mark left by the first write; without it the check after the
    // second write would prove nothing.
    EXPECT_TRUE(store.flush());
    place.write(store);
    EXPECT_FALSE(store.dirty());
    // One pixel in x, 10 to 11, is enough to count as a change.
    rt::sdl::WindowPlace{600, 1000, 11, 20, true, true}.write(store);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("WindowX"), 11);
}

}  // namespace
