/*
 * Moves the window's place between the settings store and a plain struct. read() takes the stored
 * values first and then lets the environment override size and full-screen state, so a malformed
 * variable leaves the stored value standing. write() puts the struct back key by key, leaving out
 * a size or position that is not set.
 */
#include "WindowPlace.h"

#include <cstdlib>

#include "core/Log.h"
#include "platform/Platform.h"
#include "store/SettingsStore.h"

namespace rt::sdl {

namespace {
constexpr int kMinW = WindowPlace::kMinWidth, kMinH = WindowPlace::kMinHeight, kMaxSide = 16384;
}  // namespace

// Writes w and h only on success, which lets read() pass its own fields and keep the saved size
// when the text is bad.
bool parseWindowSize(const std::string& text, int minW, int minH, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    // Refuses signs, spaces and a second 'x', so "300x-500" fails here.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    // Must come before atoi, whose result is undefined for a number too large for int.
    if (x > 5 || text.size() - x - 1 > 5) return false;  // no side has more than five digits
    const int pw = std::atoi(text.substr(0, x).c_str()), ph = std::atoi(text.substr(x + 1).c_str());
    if (pw < minW || ph < minH || pw > kMaxSide || ph > kMaxSide) return false;
    w = pw;
    h = ph;
    return true;
}

WindowPlace WindowPlace::read(const SettingsStore& store, const Platform& platform, Log& log) {
    WindowPlace p;
    const int w = store.getInt("WindowWidth"), h = store.getInt("WindowHeight");
    // The size is taken as a pair or not at all; an absent key reads as 0 and fails the minimum.
    if (w >= kMinW && h >= kMinH && w <= kMaxSide && h <= kMaxSide) {
        p.width = w;
        p.height = h;
    }
    // Presence is tested by type, because 0 and negative numbers are valid positions.
    if (store.isInt("WindowX") && store.isInt("WindowY")) {
        p.x = store.getInt("WindowX");
        p.y = store.getInt("WindowY");
        p.hasPosition = true;
    }
    p.fullscreen = store.getInt("FullScreen") != 0;

    if (const std::string size = platform.environment("LUDO_WINDOW_SIZE"); !size.empty()) {
        if (!parseWindowSize(size, kMinW, kMinH, p.width, p.height))
            log.warning("LUDO_WINDOW_SIZE='" + size + "' is not WxH of at least " + std::to_string(kMinW) + "x" +
                        std::to_string(kMinH) + "; ignored");
    }
    if (const std::string full = platform.environment("LUDO_FULLSCREEN"); !full.empty()) {
        if (full == "1" || full == "yes" || full == "true" || full == "on") p.fullscreen = true;
        else if (full == "0" || full == "no" || full == "false" || full == "off") p.fullscreen = false;
        else log.warning("LUDO_FULLSCREEN='" + full + "' is not 1 or 0; ignored");
    }
    return p;
}

void WindowPlace::write(SettingsStore& store) const {
    // Only what changed, so that closing an unmoved window writes no file.
    auto put = [&store](const char* key, int value) {
        // The type test matters for a value of 0: a missing key also reads as 0 and would
        // otherwise never be written.
        if (!store.isInt(key) || store.getInt(key) != value) store.setInt(key, value);
    };
    if (width > 0 && height > 0) {
        put("WindowWidth", width);
        put("WindowHeight", height);
    }
    if (hasPosition) {
        put("WindowX", x);
        put("WindowY", y);
    }
    put("FullScreen", fullscreen ? 1 : 0);
}

}  // namespace rt::sdl
