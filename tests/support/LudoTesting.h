#pragma once
// ludo::testing: a headless game for tests. It owns a runtime with an
// in-memory settings store, a recording sound output, a fixed seed and
// captured log lines, started as every run of the game starts, and drives
// it the way a player would: load a screen, step time, tap, click, press keys.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/RecordingSound.h"
#include "core/Runtime.h"
#include "store/SettingsStore.h"

namespace ludo::testing {

struct Options {
    uint64_t seed = 1;
    bool game = true;  // start the game as every run does (session, screens, saved data); false: a bare runtime
    // Stand-ins for the outside world; null keeps the runtime's do-nothing default.
    rt::Platform* platform = nullptr;
    rt::Http* http = nullptr;
    rt::Socket* socket = nullptr;
    rt::Reachability* reachability = nullptr;
    rt::DeviceId* deviceId = nullptr;
    rt::Share* share = nullptr;
    rt::ads::AdNetwork* ads = nullptr;
    // Where the match in play is kept; null: a store of the game's own. Two
    // games given one store are two runs of the game, one after the other.
    rt::SettingsStore* resumeStore = nullptr;
};

class TestGame {
public:
    explicit TestGame(Options options = {});
    ~TestGame();

    rt::Runtime& runtime() { return *runtime_; }
    rt::RecordingSound& sound() { return sound_; }
    rt::MemoryStore& store() { return store_; }
    rt::SettingsStore& resumeStore() { return runtime_->resumeStore(); }
    rt::LogCapture& logs() { return *logs_; }
    rt::ScreenRegistry& screens() { return runtime_->screens(); }

    // Loads a screen by name and runs until its objects have started. False for unknown names.
    bool loadScreen(const std::string& name);
    // Runs whole 1/60 s frames.
    void stepFrames(int frames = 1);
    // Runs frames until `seconds` of game time have passed (rounded up to a frame).
    void stepSeconds(double seconds);
    // Runs frames until `done` holds or `maxSeconds` of game time pass; true if it held.
    bool runUntil(const std::function<bool()>& done, double maxSeconds = 60);

    // Object at a path from the root ("Board/Pieces/BLUE_1").
    rt::Object* find(const std::string& path);
    rt::Object& get(const std::string& path);  // fails the test when missing

    // Taps the centre of the object and runs one frame. False when something
    // else (or nothing) would take the tap there.
    bool tap(rt::Object& object);
    bool tap(const std::string& path);
    // Taps a screen point and runs one frame.
    void tapAt(rt::Vec2 point);
    // Clicks a button as a tap on it would; false when it is missing, hidden or not interactable.
    bool click(rt::Object& object);
    bool click(const std::string& path);

    void pressKey(rt::Key key);    // queued; takes effect with the next frame
    void releaseKey(rt::Key key);
    // Presses a key for one frame and lets it go in the next, as a quick press does.
    void hitKey(rt::Key key);
    void sendAppPause(bool paused) { runtime_->sendAppPause(paused); }

    // Clips started since the last clear, in order.
    std::vector<std::string> soundsPlayed() const { return sound_.clips(); }

private:
    rt::RecordingSound sound_;
    rt::MemoryStore store_;
    rt::Platform platform_;
    std::unique_ptr<rt::Runtime> runtime_;
    std::unique_ptr<rt::LogCapture> logs_;
};

}  // namespace ludo::testing
