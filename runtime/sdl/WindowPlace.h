#pragma once
// The window's size, position and full-screen state between runs. Read from
// the environment first (LUDO_WINDOW_SIZE=WxH, LUDO_FULLSCREEN=1|0), then from
// the settings file ("WindowWidth", "WindowHeight", "WindowX", "WindowY",
// "FullScreen"); written back to the file when the window closes.
#include <string>

namespace rt {
class Log;
class Platform;
class SettingsStore;
}  // namespace rt

namespace rt::sdl {

struct WindowPlace {
    static constexpr int kMinWidth = 270, kMinHeight = 480;  // the smallest window the game is laid out for

    int width = 0, height = 0;  // 0: none saved, the game picks a size that fits
    int x = 0, y = 0;
    bool hasPosition = false;   // the environment sets no position; only a saved run does
    bool fullscreen = false;

    // The place to open at; a malformed variable is ignored with a warning.
    static WindowPlace read(const SettingsStore& store, const Platform& platform, Log& log);
    // Saves this place for the next run (the store is flushed by the caller).
    void write(SettingsStore& store) const;
};

// "WxH" with both sides in [minimum, 16384]; false for anything else.
bool parseWindowSize(const std::string& text, int minW, int minH, int& w, int& h);

}  // namespace rt::sdl
