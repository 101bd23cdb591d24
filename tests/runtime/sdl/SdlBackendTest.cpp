// The SDL back end without a display: offscreen video, dummy audio.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "ads/HouseAdNetwork.h"
#include "audio/AudioController.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "scenes/GameStart.h"
#include "sdl/SdlBackend.h"
#include "sdl/Limiter.h"
#include "sdl/RasterCache.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlSound.h"
#include "store/FileStore.h"
#include "services/ServiceSettings.h"
#include "session/GameObj.h"
#include "store/FileStore.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with null, unsets) an environment variable for a scope, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* v = std::getenv(name)) before_ = v;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (before_) ::setenv(name_.c_str(), before_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Override: the drivers a user has set in the environment must not decide a test.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    std::unique_ptr<rt::sdl::SdlBackend> open(int w, int h) {
        rt::sdl::BackendOptions o;
        o.offscreen = true;
        o.width = w;
        o.height = h;
        return rt::sdl::createBackend(o);
    }
    static void startMatch(rt::Runtime& runtime) {
        scenes::startGame(runtime);
        GameObj::numOfPlayers = 4;
        GameObj::isComputerMode = true;
        GameObj::modeSelected = "ComputerMode";
        runtime.loadScreenNow("LudoBoard");
        for (int i = 0; i < 30; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    }
    static SDL_Color pixel(SDL_Surface* s, int x, int y) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        SDL_Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    }
    // A real window (not a picture), on the offscreen video driver, with its settings in `tmp`.
    std::unique_ptr<rt::sdl::SdlBackend> openWindow(int w, int h) {
        rt::sdl::BackendOptions o;
        o.width = w;
        o.height = h;
        o.softwareRenderer = true;
        o.settingsFolder = tmp;
        return rt::sdl::createBackend(o);
    }
    // The back end's one window (ids are SDL's own, counted from 1).
    static SDL_Window* theWindow() {
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    fs::path tmp = fs::temp_directory_path() / ("ludo-sdl-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(tmp); }
};

TEST_F(SdlBackendTest, ScreenshotsDrawTheBoardAtAnySize) {
    fs::create_directories(tmp);
    struct Case { int w, h; };
    for (Case c : {Case{1080, 1920}, Case{360, 640}, Case{1440, 2560}}) {
        auto backend = open(c.w, c.h);
        ASSERT_NE(backend, nullptr) << SDL_GetError();
        rt::Runtime runtime(backend->services(), 3);
        startMatch(runtime);
        fs::path png = tmp / ("board-" + std::to_string(c.w) + ".png");
        ASSERT_TRUE(backend->screenshot(runtime, png.string()));
        SDL_Surface* shot = IMG_Load(png.string().c_str());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, c.w);
        EXPECT_EQ(shot->h, c.h);
        // Seat 1's yard (bottom left of the board) is blue, seat 2's (top left) red.
        float k = c.w / 1080.f;
        SDL_Color blue = pixel(shot, int(60 * k), int(1150 * k));
        SDL_Color red = pixel(shot, int(60 * k), int(770 * k));
        EXPECT_GT(blue.b, blue.r + 60) << c.w;
        EXPECT_GT(red.r, red.b + 60) << c.w;
        SDL_FreeSurface(shot);
    }
}

// The four seats' triangles fill the centre of the board edge to edge: nothing
// under them (the square behind, a star) shows through between them.
TEST_F(SdlBackendTest, TheCentreShowsOnlyTheFourTriangles) {
    auto backend = open(1080, 1920);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    rt::Runtime runtime(backend->services(), 3);
    startMatch(runtime);
    std::string rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->capture(runtime, rgb, w, h));
    // The centre square: 3 cells of 72 px round the board's centre (540, 960).
    // What may not show there: gold and cream, the colours of what lies under the triangles.
    const std::array<std::array<int, 3>, 4> under = {{{0xFF, 0xE9, 0xA3}, {0xC8, 0x8A, 0x10}, {0xFF, 0xF6, 0xDC}, {0xE2, 0xCC, 0x8E}}};
    int seen = 0, firstX = 0, firstY = 0;
    for (int y = 960 - 100; y <= 960 + 100; ++y)
        for (int x = 540 - 100; x <= 540 + 100; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(&rgb[size_t((y * w + x) * 3)]);
            for (const auto& c : under)
                if (std::abs(p[0] - c[0]) <= 12 && std::abs(p[1] - c[1]) <= 12 && std::abs(p[2] - c[2]) <= 12) {
                    if (seen++ == 0) firstX = x, firstY = y;
                    break;
                }
        }
    EXPECT_EQ(seen, 0) << "first at " << firstX << ", " << firstY;
}

// A window of another shape than the screens' shows their background to
// every edge: the art goes on past the reference frame with no seam where the
// frame ends, instead of the flat colour under everything. The screen keeps
// its frame, so a click at a button's place still reaches the button.
TEST_F(SdlBackendTest, AWindowOfAnotherShapeShowsTheBackgroundToItsEdges) {
    auto backend = open(1600, 900);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    startMatch(runtime);
    std::string rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->capture(runtime, rgb, w, h));
    ASSERT_EQ(w, 1600);
    auto at = [&](int x, int y) {
        const char* p = &rgb[size_t((y * w + x) * 3)];
        return std::array<int, 3>{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    };
    // 900 high at 9:16 is 506.25 wide, from x = 546.875: margins of 547 on each side.
    const float scale = 900.f / 1920.f, left = (1600 - 1080 * scale) / 2;
    for (int x : {3, 150, 400, 540, 1062, 1300, 1596})
        for (int y : {3, 300, 450, 700, 896}) {
            const auto c = at(x, y);
            EXPECT_GT(c[2], 30) << "the flat colour under everything at " << x << "," << y;
            EXPECT_GT(c[2], c[0]) << "no night-blue background at " << x << "," << y;
        }
    // Where nothing stands on the frame's edge, the art runs on across it.
    for (int y : {12, 880})
        for (int edge : {int(left), int(left + 1080 * scale)}) {
            const auto in = at(edge + 3, y), out = at(edge - 4, y);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(in[size_t(k)], out[size_t(k)], 10) << "a seam at " << edge << "," << y;
        }

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(left + 96 * scale);  // the pause button's middle, at reference (96, 110)
    e.button.y = int(110 * scale);
    SDL_PushEvent(&e);
    backend->pollEvents(runtime);
    for (int i = 0; i < 30; ++i) {
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
    rt::Object* pause = runtime.find("PauseScreen");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->activeSelf()) << "the click at the pause button's place did not reach it";
}

TEST_F(SdlBackendTest, ClicksArriveAsTapsInReferenceCoordinates) {
    auto backend = open(540, 960);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    runtime.screens().add("Tap", [](rt::Runtime&, rt::Object& root) {
        rt::Object& b = root.createChild("Centre");
        b.localPosition = {540, 960, 0};
        b.size = {100, 100};
        b.add<rt::Image>(rt::Picture{}, true);
        b.add<rt::Button>();
    });
    runtime.loadScreenNow("Tap");
    int clicks = 0;
    runtime.find("Centre")->get<rt::Button>()->addListener([&] { ++clicks; });
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 270;  // the window's centre: the reference centre
    e.button.y = 480;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    backend->pollEvents(runtime);
    runtime.frame(rt::Clock::kStep);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(runtime.input().getKeyDown(rt::Key::Back));
}

TEST_F(SdlBackendTest, KeysOfKeyboardPlayArriveAsTheGamesKeys) {
    auto backend = open(540, 960);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    struct Case { SDL_Keycode sym; Uint16 mod; rt::Key key; };
    const Case cases[] = {
        {SDLK_TAB, KMOD_NONE, rt::Key::Tab},     {SDLK_TAB, KMOD_LSHIFT, rt::Key::BackTab}, {SDLK_SPACE, KMOD_NONE, rt::Key::Space},
        {SDLK_RETURN, KMOD_NONE, rt::Key::Enter}, {SDLK_UP, KMOD_NONE, rt::Key::Up},         {SDLK_DOWN, KMOD_NONE, rt::Key::Down},
        {SDLK_LEFT, KMOD_NONE, rt::Key::Left},    {SDLK_RIGHT, KMOD_NONE, rt::Key::Right},   {SDLK_1, KMOD_NONE, rt::Key::Digit1},
        {SDLK_KP_3, KMOD_NONE, rt::Key::Digit3},  {SDLK_4, KMOD_NONE, rt::Key::Digit4},      {SDLK_p, KMOD_NONE, rt::Key::P},
    };
    auto send = [&](Uint32 type, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        backend->pollEvents(runtime);
        runtime.frame(rt::Clock::kStep);
    };
    for (const Case& c : cases) {
        send(SDL_KEYDOWN, c.sym, c.mod);
        // Held, not only down: the focus ring takes the down of the keys it moves with.
        EXPECT_TRUE(runtime.input().getKey(c.key)) << SDL_GetKeyName(c.sym) << " " << c.mod;
        send(SDL_KEYUP, c.sym, KMOD_NONE);  // Shift may come up first
        EXPECT_FALSE(runtime.input().getKey(c.key)) << SDL_GetKeyName(c.sym) << " " << c.mod << ": still held";
    }
}

// The ring as a window draws it: gold between two ink edges, a few pixels
// outside each side of the focused button, and nothing of it before a key.
TEST_F(SdlBackendTest, TheFocusRingIsDrawnRoundTheFocusedButton) {
    auto backend = open(1080, 1920);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    runtime.screens().add("Ring", [](rt::Runtime&, rt::Object& root) {
        rt::Object& b = root.createChild("Play");
        b.localPosition = {540, 960, 0};
        b.size = {400, 140};
        b.add<rt::Panel>(rt::Color{0.2f, 0.6f, 0.3f, 1}, 30);
        b.add<rt::Image>(rt::Picture{}, true);
        b.add<rt::Button>();
    });
    runtime.loadScreenNow("Ring");
    const rt::KeyFocus::Style& style = runtime.keyFocus().style;
    const float line = style.gap + style.edgeLine + style.line / 2;  // the middle of the gold line, from the button's edge
    // The middle of each side of the ring, and a point well outside it.
    const std::array<std::array<int, 2>, 4> ring = {{{540, int(890 - line)}, {540, int(1030 + line)}, {int(340 - line), 960}, {int(740 + line), 960}}};
    auto colourAt = [&](const std::string& rgb, int w, int x, int y) {
        const auto* p = reinterpret_cast<const unsigned char*>(&rgb[size_t((y * w + x) * 3)]);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto gold = [](std::array<int, 3> c) { return c[0] > 220 && c[1] > 170 && c[1] < 230 && c[2] < 110; };
    for (bool keyed : {false, true}) {
        if (keyed) {
            runtime.input().queueKey(rt::Key::Tab, true);
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
        std::string rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(backend->capture(runtime, rgb, w, h));
        for (const auto& at : ring) EXPECT_EQ(gold(colourAt(rgb, w, at[0], at[1])), keyed) << at[0] << "," << at[1];
        EXPECT_FALSE(gold(colourAt(rgb, w, 540, 860))) << "the ring keeps close to the button";
        EXPECT_FALSE(gold(colourAt(rgb, w, 540, 900))) << "nor is it drawn over it";
        if (keyed) {
            // Ink on either side of the gold.
            const auto inside = colourAt(rgb, w, 540, int(890 - style.gap - style.edgeLine / 2));
            const auto outside = colourAt(rgb, w, 540, int(890 - style.gap - style.edgeLine - style.line - style.edgeLine / 2));
            EXPECT_LT(inside[0] + inside[1] + inside[2], 200);
            EXPECT_LT(outside[0] + outside[1] + outside[2], 200);
        }
    }
}

TEST_F(SdlBackendTest, NestedClipsIntersectInTheDrawingPass) {
    // A component drawing immediate-mode, as a progress bar does.
    struct Clipped : rt::Component {
        void draw(rt::Painter& p) override {
            p.pushClip({100, 100, 600, 600});
            p.pushClip({400, 400, 600, 600});
            p.fillRect({0, 0, 1080, 1920}, {1, 0, 0, 1});
            p.popClip();
            p.fillRect({0, 1000, 1080, 100}, {0, 1, 0, 1});  // the outer clip alone: nothing shows at y 1000
            p.popClip();
            p.fillRect({0, 1500, 1080, 100}, {0, 0, 1, 1});  // no clip left
        }
    };
    auto backend = open(1080, 1920);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    runtime.screens().add("Clip", [](rt::Runtime&, rt::Object& root) { root.createChild("bar").add<Clipped>(); });
    runtime.loadScreenNow("Clip");
    std::string rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->capture(runtime, rgb, w, h));
    auto at = [&](int x, int y) {
        const char* p = &rgb[size_t((y * w + x) * 3)];
        return std::array<int, 3>{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    };
    EXPECT_EQ(at(500, 500), (std::array<int, 3>{255, 0, 0}));   // inside both
    EXPECT_NE(at(200, 200)[0], 255);                             // inside the outer only
    EXPECT_NE(at(900, 900)[0], 255);                             // inside the inner only
    EXPECT_NE(at(500, 1050)[1], 255);                            // outside the outer clip
    EXPECT_EQ(at(500, 1550), (std::array<int, 3>{0, 0, 255}));   // clips all popped
}

TEST_F(SdlBackendTest, SoundPlaysOnTheDummyDeviceAndStopsByChannel) {
    rt::Log log;
    rt::LogCapture logs(log);
    {
        rt::sdl::SdlSound sound(fs::path(LUDO_CONTENT_DIR) / "sounds", log);
        ASSERT_TRUE(sound.available());
        int fx = sound.openChannel(), music = sound.openChannel();
        sound.playOneShot(fx, {"kill"}, 1);
        sound.playOneShot(fx, {"jump"}, 1);  // overlaps
        sound.play(music, {"music"}, true, 0.5f);
        EXPECT_EQ(Mix_Playing(-1), 3);
        EXPECT_TRUE(sound.isPlaying(music));
        sound.stop(fx);
        EXPECT_EQ(Mix_Playing(-1), 1);
        sound.play(music, {"music"}, true, 0.5f);  // restarts, never doubles
        EXPECT_EQ(Mix_Playing(-1), 1);
        sound.stop(music);
        EXPECT_FALSE(sound.isPlaying(music));
        sound.playOneShot(fx, {"no-such-sound"}, 1);
        sound.playOneShot(fx, {"no-such-sound"}, 1);
    }
    int warnings = 0;
    for (auto& l : logs.lines()) warnings += l.text.find("no-such-sound") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// Missing content degrades visibly and by name: a placeholder for a picture, silence for a sound.
TEST_F(SdlBackendTest, AMissingPictureIsAMagentaPlaceholderAndNamedOnce) {
    auto backend = open(540, 960);
    ASSERT_NE(backend, nullptr);
    rt::LogCapture logs(backend->log());
    rt::Runtime runtime(backend->services(), 3);
    runtime.screens().add("Missing", [](rt::Runtime&, rt::Object& root) {
        rt::Object& o = root.createChild("ghost");
        o.localPosition = {540, 960, 0};
        o.size = {400, 400};
        o.add<rt::Image>(rt::Picture{"no/such_picture"});
    });
    runtime.loadScreenNow("Missing");
    std::string rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->capture(runtime, rgb, w, h));
    ASSERT_TRUE(backend->capture(runtime, rgb, w, h));  // drawn twice, told once
    const char* p = &rgb[size_t(((h / 2 - 40) * w + w / 2 + 10) * 3)];  // off the cross
    EXPECT_EQ((std::array<int, 3>{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])}), (std::array<int, 3>{255, 0, 255}));
    int told = 0;
    for (const rt::LogLine& l : logs.lines()) told += l.text.find("'no/such_picture' is missing") != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST_F(SdlBackendTest, AMissingSoundIsSilentAndNamedOnce) {
    rt::Log log;
    rt::LogCapture logs(log);
    rt::sdl::SdlSound sound(fs::path(LUDO_CONTENT_DIR) / "sounds", log);
    const int fx = sound.openChannel();
    sound.playOneShot(fx, {"no_such_sound"}, 1);
    sound.playOneShot(fx, {"no_such_sound"}, 1);
    EXPECT_FALSE(sound.isPlaying(fx));
    int told = 0;
    for (const rt::LogLine& l : logs.lines()) told += l.text.find("'no_such_sound'") != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST_F(SdlBackendTest, WithoutAnAudioDeviceTheGameIsSilentAndSaysSoOnce) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    rt::Log log;
    rt::LogCapture logs(log);
    {
        rt::sdl::SdlSound sound(fs::path(LUDO_CONTENT_DIR) / "sounds", log);
        EXPECT_FALSE(sound.available());
        int fx = sound.openChannel();
        sound.playOneShot(fx, {"kill"}, 1);
        sound.play(fx, {"music"}, true, 1);
        sound.stop(fx);
        EXPECT_FALSE(sound.isPlaying(fx));
    }
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("no audio device"));
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

// What was asked for and cannot be done is an error in the back end's log,
// not a line of its own on standard error.
TEST_F(SdlBackendTest, APictureThatCannotBeWrittenIsAnErrorInTheLog) {
    auto backend = open(270, 480);
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    rt::LogCapture logs(backend->log());
    const std::string png = (tmp / "no-such-folder" / "board.png").string();
    const std::string json = (tmp / "no-such-folder" / "texts.json").string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(backend->screenshot(runtime, png));
    EXPECT_FALSE(backend->writeTexts(runtime, json));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(logs.levelOf("cannot write " + png), rt::LogLevel::Error);
    EXPECT_EQ(logs.levelOf("cannot write " + json), rt::LogLevel::Error);
}

TEST_F(SdlBackendTest, ScreenshotRunsKeepTheUsersSettingsAlone) {
    {
        auto backend = open(360, 640);
        ASSERT_NE(backend, nullptr);
        rt::Runtime runtime(backend->services(), 3);
        runtime.store().setInt("winCount", 99);
        EXPECT_TRUE(runtime.store().flush());
    }
    auto again = open(360, 640);
    rt::Runtime other(again->services(), 3);
    EXPECT_FALSE(other.store().hasKey("winCount"));
}

TEST_F(SdlBackendTest, AGivenSettingsFolderIsUsedAndSurvivesARestart) {
    for (int run = 0; run < 2; ++run) {
        rt::sdl::BackendOptions o;
        o.offscreen = true;
        o.width = 360;
        o.height = 640;
        o.settingsFolder = tmp;
        auto backend = rt::sdl::createBackend(o);
        ASSERT_NE(backend, nullptr);
        rt::Runtime runtime(backend->services(), 3);
        if (run == 0) {
            runtime.store().setInt("loseCount", 4);
            runtime.endFrame();  // commits
        } else {
            EXPECT_EQ(runtime.store().getInt("loseCount"), 4);
        }
    }
    EXPECT_TRUE(fs::exists(tmp / "settings.json"));
}

// A settings file that cannot be replaced (a folder stands in its place):
// the saves of a whole run, the window's place at the close among them, fail
// with one warning.
TEST_F(SdlBackendTest, AWholeRunOfFailedSavesWarnsOnce) {
    const fs::path data = tmp / "data";
    fs::create_directories(data / "ludo-studio" / "ludo" / "settings.json" / "in-the-way");
    ScopedEnv home("XDG_DATA_HOME", data.c_str());
    ::testing::internal::CaptureStderr();
    {
        rt::sdl::BackendOptions o;
        o.width = 360;
        o.height = 640;
        o.softwareRenderer = true;  // a window, on the offscreen video driver the fixture names
        auto backend = rt::sdl::createBackend(o);
        if (backend) {
            rt::Runtime runtime(backend->services(), 3);
            runtime.log().setQuiet(true);
            scenes::startGame(runtime);
            for (const char* screen : {"GameSelection", "LudoBoard", "GameSelection"}) {
                runtime.loadScreenNow(screen);
                for (int i = 0; i < 10; ++i) {
                    runtime.frame(rt::Clock::kStep);
                    runtime.endFrame();
                }
            }
        }
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    auto times = [&](const std::string& text) {
        int n = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("cannot replace"), 1) << said;
    EXPECT_EQ(times("could not be saved"), 0) << said;
}

TEST_F(SdlBackendTest, SharedPicturesGoToAFolderOnlyTheUserCanEnter) {
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CACHE_HOME", (tmp / "cache").c_str(), 1);
    fs::path folder;
    {
        rt::sdl::SdlPlatform platform("ludo-studio", "ludo");
        folder = platform.temporaryFolder();
    }
    if (before) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(folder, tmp / "cache" / "ludo-studio" / "ludo");
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Where no cache folder can be made, pictures go to a folder of the run's
// own too, never straight into the shared temporary folder.
TEST_F(SdlBackendTest, WithoutACacheFolderPicturesGoToAFolderOfTheRunsOwn) {
    fs::create_directories(tmp / "shared-tmp");
    { std::ofstream(tmp / "not-a-folder") << "x"; }
    ScopedEnv cache("XDG_CACHE_HOME", (tmp / "not-a-folder" / "cache").c_str());
    ScopedEnv temp("TMPDIR", (tmp / "shared-tmp").c_str());
    rt::sdl::SdlPlatform platform("ludo-studio", "ludo");
    const fs::path folder = platform.temporaryFolder();
    EXPECT_EQ(folder.parent_path(), tmp / "shared-tmp");
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

// An empty or relative XDG_DATA_HOME counts as unset: the data folder is the
// one under HOME, not one at the root of the disk or below the working folder.
TEST_F(SdlBackendTest, AnEmptyOrRelativeDataHomeMeansTheOneUnderHome) {
    for (const char* value : {"", "relative/data"}) {
        ScopedEnv home("HOME", (tmp / "home").c_str());
        ScopedEnv data("XDG_DATA_HOME", value);
        rt::sdl::SdlPlatform platform("ludo-studio", "ludo");
        EXPECT_EQ(platform.persistentFolder(), tmp / "home" / ".local" / "share" / "ludo-studio" / "ludo") << value;
        EXPECT_EQ(platform.settingsProblem(), "") << value;
        EXPECT_EQ(fs::status(platform.persistentFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists("relative"));
}

// A home folder where the data folder cannot be made (here a plain file
// stands where a folder must be, which stops root as well): the settings go
// to a new folder that this run makes for itself in the temporary folder,
// private to the user, and that goes with the run; a settings file someone
// left in the temporary folder is never read; saves work; the back end says
// where they go, once.
TEST_F(SdlBackendTest, WithoutAUserDataFolderSettingsGoToAFolderOfTheRunsOwn) {
    const fs::path shared = tmp / "shared-tmp";  // the temporary folder every user writes to
    fs::create_directories(shared);
    { std::ofstream(tmp / "not-a-folder") << "x"; }
    // Left there by someone else, under the name a careless fallback would use.
    const std::string planted = R"({"values":{"ServerUrl":"http://198.51.100.7/elsewhere/","winCount":77}})";
    { std::ofstream(shared / "settings.json") << planted; }
    ScopedEnv data("XDG_DATA_HOME", (tmp / "not-a-folder" / "data").c_str());
    ScopedEnv temp("TMPDIR", shared.c_str());
    ScopedEnv server("LUDO_SERVER_URL", nullptr);
    fs::path first;
    {
        rt::sdl::SdlPlatform platform("ludo-studio", "ludo");
        first = platform.persistentFolder();
        EXPECT_NE(platform.settingsProblem(), "");
        EXPECT_EQ(first.parent_path(), shared);
        ASSERT_TRUE(fs::is_directory(first));
        EXPECT_TRUE(fs::is_empty(first));  // made for this run
        EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists(first)) << "the folder goes with the run";

    rt::sdl::BackendOptions o;
    o.width = 360;
    o.height = 640;
    o.softwareRenderer = true;  // a window, on the offscreen video driver the fixture names
    ::testing::internal::CaptureStderr();
    auto backend = rt::sdl::createBackend(o);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    const fs::path folder = runtime.platform().persistentFolder();
    EXPECT_NE(folder, first) << "a new folder for each run";
    EXPECT_EQ(folder.parent_path(), shared);
    const std::string where = (folder / "settings.json").string();
    EXPECT_NE(said.find("will not be kept"), std::string::npos) << said;
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_EQ(said.find("will not be kept"), said.rfind("will not be kept")) << said;
    EXPECT_NE(runtime.platform().settingsProblem(), "");
    // Nothing of the planted file is read, and saves work in the run's folder.
    EXPECT_FALSE(runtime.store().hasKey("ServerUrl"));
    EXPECT_FALSE(runtime.store().hasKey("winCount"));
    EXPECT_EQ(ServiceSettings::serverUrl(runtime), ServiceSettings::kDefaultServerUrl);
    runtime.store().setInt("winCount", 3);
    EXPECT_TRUE(runtime.store().flush());
    rt::Log log;
    EXPECT_EQ(rt::FileStore(where, log).getInt("winCount"), 3);
    backend.reset();
    std::ifstream left(shared / "settings.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>()), planted);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace

namespace {

// The share step's screenshot: the frame as drawn, RGB without alpha, at the
// renderer's full pixel size, and a PNG that decodes back to it.
class SdlShareTest : public SdlBackendTest {};

TEST_F(SdlShareTest, TheScreenshotIsTheDrawnFrameAsAThreeChannelPngAtFullSize) {
    for (auto [w, h] : {std::pair{270, 480}, std::pair{480, 270}}) {
        auto backend = open(w, h);
        ASSERT_TRUE(backend);
        rt::Runtime runtime(backend->services());
        runtime.screens().add("Red", [](rt::Runtime&, rt::Object& root) {
            rt::Object& o = root.createChild("Fill");
            o.localPosition = {rt::kReferenceSize.x / 2, rt::kReferenceSize.y / 2, 0};
            o.size = rt::kReferenceSize;
            o.add<rt::Panel>(rt::Color::rgb(0xD02030), 0);
        });
        ASSERT_TRUE(runtime.loadScreenNow("Red"));
        rt::RgbImage shot;
        ASSERT_TRUE(runtime.share().captureScreen(runtime, shot));
        EXPECT_EQ(shot.width, w);
        EXPECT_EQ(shot.height, h);
        ASSERT_EQ(shot.pixels.size(), size_t(w) * size_t(h) * 3);
        std::vector<uint8_t> png = runtime.share().encodePng(shot);
        ASSERT_GT(png.size(), 8u);
        SDL_Surface* back = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
        ASSERT_NE(back, nullptr) << IMG_GetError();
        EXPECT_EQ(back->w, w);
        EXPECT_EQ(back->h, h);
        EXPECT_EQ(back->format->BytesPerPixel, 3) << "no alpha channel";
        EXPECT_EQ(back->format->Amask, 0u);
        SDL_Color mid = pixel(back, w / 2, h / 2);
        EXPECT_EQ(mid.r, 0xD0);
        EXPECT_EQ(mid.g, 0x20);
        EXPECT_EQ(mid.b, 0x30);
        SDL_FreeSurface(back);
    }
}

TEST_F(SdlShareTest, AnOffscreenShareOpensNothing) {
    auto backend = open(270, 480);
    ASSERT_TRUE(backend);
    rt::Runtime runtime(backend->services());
    rt::ShareOutcome o = runtime.share().shareFile("Download > x", tmp / "none.png");
    EXPECT_FALSE(o.fileOpened);
}

}  // namespace

namespace {

// The limiter after the mix: quiet sound passes at its level, voices that
// pile up never clip, and the gain comes back after a peak.
TEST(LimiterTest, QuietSoundPassesAndPiledUpVoicesNeverClip) {
    constexpr int rate = 44100, frames = rate / 2;
    struct Case {
        float voices;     // how many full-scale voices sound at once
        float expectPeak; // of the output, as a share of full scale
    };
    for (Case c : {Case{0.5f, 0.5f}, Case{1.0f, rt::sdl::Limiter::kCeiling}, Case{3.0f, rt::sdl::Limiter::kCeiling},
                   Case{4.0f, rt::sdl::Limiter::kCeiling}}) {
        rt::sdl::Limiter limiter(rate);
        std::vector<int16_t> buf(size_t(frames) * 2);
        for (int f = 0; f < frames; ++f) {
            // What the mixer hands over: the voices' sum at a quarter of their level.
            float v = c.voices * std::sin(2 * 3.14159265f * 440 * f / rate) / rt::sdl::Limiter::kHeadroom;
            buf[size_t(f) * 2] = buf[size_t(f) * 2 + 1] = int16_t(std::clamp(v, -1.0f, 1.0f) * 32767);
        }
        limiter.process(buf.data(), frames, 2);
        int peak = 0;
        for (int16_t s : buf) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LE(peak, int(rt::sdl::Limiter::kCeiling * 32768) + 1) << c.voices << " voices";
        EXPECT_NEAR(peak / 32768.0, c.expectPeak, 0.02) << c.voices << " voices";
    }
}

TEST(LimiterTest, TheGainRecoversAfterAPeak) {
    rt::sdl::Limiter limiter(44100);
    std::vector<int16_t> loud(2, 32000), quiet(2 * 44100 / 5, 0);
    limiter.process(loud.data(), 1, 2);
    EXPECT_LT(limiter.gain(), 0.3f);
    limiter.process(quiet.data(), int(quiet.size() / 2), 2);  // 0.2 s of silence
    EXPECT_GT(limiter.gain(), 0.95f);
}

}  // namespace

namespace {

// Repainting only what changed leaves the window exactly as a whole repaint would.
// The texts file of a picture says which texts and buttons a banner stands
// over, and a run-wide notice drawn over the banner is not among them.
TEST_F(SdlBackendTest, TheTextsFileTellsWhatTheBannerStandsOver) {
    auto backend = open(270, 480);
    ASSERT_NE(backend, nullptr);
    rt::ads::HouseAds ads;
    ads.banner = {"ads/banner"};
    rt::ads::HouseAdNetwork house{ads};
    rt::Services services = backend->services();
    services.ads = &house;
    rt::Runtime runtime(services, 3);
    const rt::Rect strip = rt::ads::bannerArea(rt::ads::AdSize::Banner(), rt::ads::AdPosition::Bottom);
    auto place = [&](const std::string& name, float y, float h, bool button, bool survives = false) -> rt::Object& {
        rt::Object& o = runtime.root().createChild(name);
        o.localPosition = {survives ? 200.f : 600.f, y, 0};
        o.size = {260, h};
        o.add<rt::Image>(rt::Picture{}, true);
        rt::TextStyle style;
        style.size = 40;
        o.add<rt::Text>(name, style);
        if (button) o.add<rt::Button>();
        o.setSurvivesScreenChange(survives);
        return o;
    };
    place("Clear", strip.y - 100, 100, true);
    place("Grazing", strip.y - 45, 100, true);  // its lowest 5 units reach into the strip
    place("Under", strip.y + strip.h / 2, 80, false);
    place("Everywhere", 960, 1920, true).size = rt::kReferenceSize;  // a background to tap, reached all over
    place("Notice", strip.y + strip.h / 2, strip.h, false, true);
    auto banner = house.CreateBanner("b", rt::ads::AdSize::Banner(), rt::ads::AdPosition::Bottom);
    banner->LoadAd({});
    runtime.frame(rt::Clock::kStep);
    runtime.endFrame();
    banner->Show();
    ASSERT_EQ(house.shownBanners().size(), 1u);
    EXPECT_EQ(house.shownBanners()[0]->worldRect(), strip);

    fs::create_directories(tmp);
    const fs::path json = tmp / "texts.json";
    ASSERT_TRUE(backend->writeTexts(runtime, json.string()));
    std::ifstream in(json);
    std::map<std::string, std::string> lines;  // the line of each text and button, by its words or name
    for (std::string line; std::getline(in, line);)
        for (const char* key : {"\"text\": \"", "\"name\": \""})
            if (size_t at = line.find(key); at != std::string::npos) {
                at += std::strlen(key);
                lines[std::string(key, 4) + line.substr(at, line.find('"', at) - at)] = line;
            }
    auto under = [&](const std::string& key) {
        EXPECT_TRUE(lines.count(key)) << key << " is not in the file";
        return lines[key].find("\"underBanner\": true") != std::string::npos;
    };
    EXPECT_FALSE(under("\"tex" "Clear"));
    EXPECT_FALSE(under("\"nam" "Clear"));
    EXPECT_TRUE(under("\"nam" "Grazing"));
    EXPECT_TRUE(under("\"tex" "Under"));
    EXPECT_FALSE(under("\"tex" "Notice")) << "drawn over the banner, not under it";
    EXPECT_FALSE(lines.count("\"nam" "Everywhere"));
    EXPECT_EQ(lines.count("\"nam" "HouseBanner"), 0u) << "the banner's own button is no button of the screen";
}

// A name too long for its box shrinks to its smallest size and is then cut
// after a whole character, with an ellipsis, inside its box. The texts file
// says where each text's glyphs went, the box it had, whether it was cut and
// which object drew it, and where each picture's visible pixels went.
TEST_F(SdlBackendTest, ALongNameIsCutToFitItsBoxAndTheTextsFileSaysWhereEverythingWent) {
    auto backend = open(540, 960);  // half the reference size
    ASSERT_NE(backend, nullptr);
    rt::Runtime runtime(backend->services(), 3);
    auto put = [&](rt::Object& parent, const std::string& name, rt::Vec2 at, rt::Vec2 size) -> rt::Object& {
        rt::Object& o = parent.createChild(name);
        o.localPosition = {at.x, at.y, 0};
        o.size = size;
        return o;
    };
    const std::string wide = "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ";  // fourteen characters of two bytes
    auto line = [&](rt::Object& parent, const std::string& name, const std::string& text, float minSize) {
        rt::TextStyle style;
        style.size = 48;
        style.bold = true;
        style.minSize = minSize;
        put(parent, name, {40, 0}, {420, 100}).add<rt::Text>(text, style);
    };
    rt::Object& row = put(runtime.root(), "Row", {540, 600}, {640, 140});
    row.add<rt::Image>(rt::Picture{"ui/row"});
    line(row, "Name", wide, 44);
    rt::Object& other = put(runtime.root(), "Other", {540, 1000}, {640, 140});
    line(other, "Short", "Ann", 44);
    line(other, "Shrinks", wide + wide, 0);
    put(runtime.root(), "Piece", {200, 300}, {70, 90}).add<rt::Image>(rt::Picture{"pieces/blue"});

    fs::create_directories(tmp);
    const fs::path json = tmp / "texts.json";
    ASSERT_TRUE(backend->writeTexts(runtime, json.string()));
    std::ifstream in(json);
    const nlohmann::json drawn = nlohmann::json::parse(in);
    auto find = [&](const char* list, const std::string& object) {
        for (const auto& e : drawn[list])
            if (e["object"] == object) return e;
        ADD_FAILURE() << "nothing of " << object << " in " << list;
        return nlohmann::json::object();
    };
    auto within = [](const nlohmann::json& a, const nlohmann::json& b) {
        return a[0].get<float>() >= b[0].get<float>() - 0.05f && a[1].get<float>() >= b[1].get<float>() - 0.05f &&
               a[0].get<float>() + a[2].get<float>() <= b[0].get<float>() + b[2].get<float>() + 0.05f &&
               a[1].get<float>() + a[3].get<float>() <= b[1].get<float>() + b[3].get<float>() + 0.05f;
    };

    const nlohmann::json name = find("texts", "Row/Name");
    const std::string shown = name["text"];
    ASSERT_TRUE(name["cut"].get<bool>());
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(wide.compare(0, kept.size(), kept), 0) << "the start of the name";
    EXPECT_EQ(kept.size() % 2, 0u) << "cut after a whole character: " << shown;
    EXPECT_NEAR(name["pixels"].get<float>(), 44 * 0.5f * 0.75f, 0.01f) << "no smaller than its smallest size";
    EXPECT_TRUE(within(name["box"], name["area"])) << name.dump();
    EXPECT_TRUE(within(name["ink"], name["box"])) << name.dump();

    const nlohmann::json fits = find("texts", "Other/Short");
    EXPECT_EQ(fits["text"], "Ann");
    EXPECT_FALSE(fits["cut"].get<bool>());
    EXPECT_FLOAT_EQ(fits["pixels"].get<float>(), 18);  // 48 at half size: 24 high, 18 points
    const nlohmann::json shrinks = find("texts", "Other/Shrinks");
    EXPECT_EQ(shrinks["text"], wide + wide) << "without a smallest size a text shrinks as far as it must";
    EXPECT_FALSE(shrinks["cut"].get<bool>());
    EXPECT_LT(shrinks["pixels"].get<float>(), 10);
    EXPECT_TRUE(within(shrinks["box"], shrinks["area"]));

    // Pictures where their visible pixels are: a piece's transparent margins are not counted.
    const nlohmann::json piece = find("shapes", "Piece"), background = find("shapes", "Row");
    const nlohmann::json pieceRect = {(200 - 35) * 0.5, (300 - 45) * 0.5, 35, 45};
    EXPECT_EQ(piece["picture"], "pieces/blue");
    EXPECT_TRUE(within(piece["box"], pieceRect)) << piece.dump();
    EXPECT_LT(piece["box"][2].get<float>() * piece["box"][3].get<float>(), 35 * 45 * 0.95f) << piece.dump();
    EXPECT_TRUE(within(name["box"], background["box"]));
    EXPECT_LT(background["order"].get<int>(), name["order"].get<int>()) << "the row is drawn first, under the name";
}

TEST_F(SdlBackendTest, RepaintingWhatChangedShowsTheSamePixelsAsAWholeRepaint) {
    for (auto [w, h] : {std::pair{360, 640}, std::pair{540, 960}, std::pair{700, 700}, std::pair{1600, 900}}) {
        auto backend = open(w, h);
        ASSERT_TRUE(backend);
        rt::Runtime runtime(backend->services(), 5);
        startMatch(runtime);  // the player's turn: the seat's glow pulses, nothing else moves
        for (int i = 0; i < 90; ++i) {
            runtime.frame(rt::Clock::kStep);
            backend->present(runtime);
            runtime.endFrame();
        }
        EXPECT_GT(backend->partialFrames(), 40) << w << "x" << h;
        std::string shown, whole;
        int sw = 0, sh = 0, ww = 0, wh = 0;
        ASSERT_TRUE(backend->readShown(shown, sw, sh));
        ASSERT_TRUE(backend->capture(runtime, whole, ww, wh));
        ASSERT_EQ(sw, ww);
        ASSERT_EQ(sh, wh);
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != whole[i];
        EXPECT_EQ(differ, 0u) << w << "x" << h;
    }
}

}  // namespace

namespace {

// Rasters kept on disk come back exactly, and only for the same SVG bytes and size.
TEST_F(SdlBackendTest, KeptRastersComeBackExactlyAndOnlyForTheirOwnSource) {
    fs::create_directories(tmp);
    rt::sdl::RasterCache cache(tmp / "rasters");
    const int w = 300, h = 260;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = Uint32(x * 7919 + y * 104729) | 0x80000000u;
    const std::string svg = "<svg>one</svg>";
    cache.store("board/board", svg, w, h, s);
    SDL_Surface* back = cache.load("board/board", svg, w, h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->format, s->format->format);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<Uint8*>(back->pixels) + y * back->pitch, static_cast<Uint8*>(s->pixels) + y * s->pitch,
                              size_t(w) * 4),
                  0);
    SDL_FreeSurface(back);
    EXPECT_EQ(cache.load("board/board", "<svg>two</svg>", w, h), nullptr);  // the picture changed
    EXPECT_EQ(cache.load("board/board", svg, w + 1, h), nullptr);           // another size
    // A cut-short entry is no entry.
    for (const auto& e : fs::directory_iterator(tmp / "rasters")) fs::resize_file(e.path(), fs::file_size(e.path()) / 2);
    EXPECT_EQ(cache.load("board/board", svg, w, h), nullptr);
    SDL_FreeSurface(s);
}

}  // namespace

namespace {

// Each window event does what the player expects of a window: an exposed
// window is painted again whole, a minimised or hidden one pauses the game
// (and a restored or shown one resumes it), and a moved one opens there next time.
TEST_F(SdlBackendTest, WindowEventsRepaintPauseAndRememberThePlace) {
    fs::create_directories(tmp);
    {
        auto backend = openWindow(360, 640);  // within the offscreen driver's 1024x768 display
        ASSERT_NE(backend, nullptr);
        SDL_Window* window = theWindow();
        ASSERT_NE(window, nullptr);
        struct PauseNotes : rt::Component {
            explicit PauseNotes(std::vector<bool>& seen) : seen_(seen) {}
            void onAppPause(bool paused) override { seen_.push_back(paused); }
            std::vector<bool>& seen_;
        };
        std::vector<bool> pauses;
        rt::Runtime runtime(backend->services(), 3);
        runtime.screens().add("Notes", [&pauses](rt::Runtime&, rt::Object& root) {
            rt::Object& o = root.createChild("Fill");
            o.localPosition = {rt::kReferenceSize.x / 2, rt::kReferenceSize.y / 2, 0};
            o.size = rt::kReferenceSize;
            o.add<rt::Panel>(rt::Color::rgb(0x2060D0), 0);
            o.add<PauseNotes>(pauses);
        });
        ASSERT_TRUE(runtime.loadScreenNow("Notes"));
        auto send = [&](Uint8 what, int a = 0, int b = 0) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SDL_GetWindowID(window);
            e.window.event = what;
            e.window.data1 = a;
            e.window.data2 = b;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            backend->pollEvents(runtime);
        };

        // The repaint: something else drew over the window, and nothing of the game changed.
        backend->present(runtime);
        backend->pollEvents(runtime);
        backend->wantsRedraw();
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        ASSERT_NE(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 255, 255, 0, 255);
        SDL_RenderFillRect(renderer, nullptr);
        EXPECT_FALSE(backend->wantsRedraw());
        send(SDL_WINDOWEVENT_EXPOSED);
        EXPECT_TRUE(backend->wantsRedraw());
        backend->present(runtime);
        std::string shown, whole;
        int sw = 0, sh = 0, ww = 0, wh = 0;
        ASSERT_TRUE(backend->readShown(shown, sw, sh));
        ASSERT_TRUE(backend->capture(runtime, whole, ww, wh));
        EXPECT_TRUE(shown == whole) << "the exposed window still shows what was drawn over it";

        // The pause notice reaches the screen's components, once for each change.
        struct Step { Uint8 event; std::vector<bool> seen; };
        const Step steps[] = {{SDL_WINDOWEVENT_MINIMIZED, {true}},
                              {SDL_WINDOWEVENT_HIDDEN, {true}},  // already paused: no second notice
                              {SDL_WINDOWEVENT_RESTORED, {true, false}},
                              {SDL_WINDOWEVENT_HIDDEN, {true, false, true}},
                              {SDL_WINDOWEVENT_SHOWN, {true, false, true, false}}};
        for (const Step& step : steps) {
            send(step.event);
            EXPECT_EQ(pauses, step.seen) << "after window event " << int(step.event);
        }

        // The place: moved by the player, then closed.
        SDL_SetWindowPosition(window, 50, 60);
        send(SDL_WINDOWEVENT_MOVED, 50, 60);
    }
    rt::Log log;
    rt::FileStore saved(tmp / "settings.json", log);
    EXPECT_EQ(saved.getInt("WindowX"), 50);
    EXPECT_EQ(saved.getInt("WindowY"), 60);
    EXPECT_EQ(saved.getInt("WindowWidth"), 360);
}

// A saved window larger than the display, as one run with a huge --size
// leaves it: it opens within the display's usable area, says so once, and
// is saved as it opened.
TEST_F(SdlBackendTest, AWindowSavedLargerThanTheDisplayOpensOnItWithOneWarning) {
    fs::create_directories(tmp);
    {
        rt::Log log;
        rt::FileStore file(tmp / "settings.json", log);
        file.setInt("WindowWidth", 8192);
        file.setInt("WindowHeight", 8192);
        file.setInt("WindowX", -3456);
        file.setInt("WindowY", -3096);
        ASSERT_TRUE(file.flush());
    }
    SDL_Rect opened{};
    {
        ::testing::internal::CaptureStderr();
        auto backend = openWindow(0, 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(backend, nullptr);
        SDL_Window* window = theWindow();
        ASSERT_NE(window, nullptr);
        SDL_Rect usable;
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        SDL_GetWindowPosition(window, &opened.x, &opened.y);
        SDL_GetWindowSize(window, &opened.w, &opened.h);
        SDL_Rect both;
        ASSERT_TRUE(SDL_IntersectRect(&usable, &opened, &both));
        EXPECT_TRUE(SDL_RectEquals(&both, &opened)) << opened.w << "x" << opened.h << " at " << opened.x << "," << opened.y;
        EXPECT_EQ(opened.w, opened.h) << "the saved shape is kept";
        EXPECT_NE(said.find("8192x8192 at -3456,-3096"), std::string::npos) << said;
        EXPECT_EQ(said.find("window:"), said.rfind("window:")) << said;

        // A --size below the smallest window is ignored as the variable's would be, with a warning.
        backend.reset();
        ::testing::internal::CaptureStderr();
        backend = openWindow(100, 100);
        const std::string small = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(backend, nullptr);
        EXPECT_NE(small.find("--size 100x100 is not WxH of at least 270x480; ignored"), std::string::npos) << small;
        int w = 0, h = 0;
        SDL_GetWindowSize(theWindow(), &w, &h);
        EXPECT_EQ(w, opened.w);  // the size saved by the run before
    }
    rt::Log log;
    rt::FileStore saved(tmp / "settings.json", log);
    EXPECT_EQ(saved.getInt("WindowWidth"), opened.w);
    EXPECT_EQ(saved.getInt("WindowX"), opened.x);
}

}  // namespace
