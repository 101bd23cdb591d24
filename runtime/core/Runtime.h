#pragma once
// The runtime: one screen tree, the game clock, delayed calls, routines,
// tweens, input, and the services a back end provides. It runs one logic
// frame at a time when told to; it never reads a wall clock.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdNetwork.h"
#include "audio/SoundOutput.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scheduler.h"
#include "draw/Painter.h"
#include "input/Input.h"
#include "input/KeyFocus.h"
#include "net/DeviceId.h"
#include "net/Http.h"
#include "net/Reachability.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "scene/Object.h"
#include "share/Share.h"
#include "store/SettingsStore.h"
#include "tween/Tween.h"

namespace rt {

class TextField;
class Runtime;

// Builds a screen's objects under the screen root.
using ScreenBuilder = std::function<void(Runtime&, Object& root)>;

class ScreenRegistry {
public:
    void add(const std::string& name, ScreenBuilder b) { builders_[name] = std::move(b); }
    const ScreenBuilder* find(const std::string& name) const {
        auto it = builders_.find(name);
        return it == builders_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, _] : builders_) out.push_back(n);
        return out;
    }

private:
    std::map<std::string, ScreenBuilder> builders_;
};

// What a back end lends the runtime; each may be left null for a do-nothing default.
struct Services {
    SoundOutput* sound = nullptr;
    SettingsStore* store = nullptr;
    Platform* platform = nullptr;
    Http* http = nullptr;
    Socket* socket = nullptr;
    Reachability* reachability = nullptr;
    DeviceId* deviceId = nullptr;
    Share* share = nullptr;
    ads::AdNetwork* ads = nullptr;
    // Beside the settings: what a run leaves to be taken up at the next start
    // (a game in play), saved at the same moments and as safely.
    SettingsStore* resumeStore = nullptr;
};

class Runtime {
public:
    explicit Runtime(Services services, uint64_t seed = 1);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Clock& clock() { return clock_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    // The keyboard's focus ring over the buttons, fields and pieces of the screen.
    KeyFocus& keyFocus() { return keyFocus_; }
    TweenManager& tweens() { return tweens_; }
    Scheduler& scheduler() { return scheduler_; }
    SoundOutput& sound() { return *sound_; }
    SettingsStore& store() { return *store_; }
    SettingsStore& resumeStore() { return *services_.resumeStore; }
    Platform& platform() { return *platform_; }
    Http& http() { return *services_.http; }
    Socket& socket() { return *services_.socket; }
    Reachability& reachability() { return *services_.reachability; }
    DeviceId& deviceId() { return *services_.deviceId; }
    Share& share() { return *services_.share; }
    ads::AdNetwork& ads() { return *services_.ads; }
    ScreenRegistry& screens() { return screens_; }

    // Parent of every screen object (survivors included).
    Object& root() { return *root_; }
    // First object anywhere with this path from the root ("Canvas/Panel").
    Object* find(std::string_view path) { return root_->find(path); }

    // Loads a screen by name at the end of the current frame; false for unknown names.
    bool loadScreen(const std::string& name);
    // Loads a screen now; only for start-up and tests, outside a frame.
    bool loadScreenNow(const std::string& name);
    const std::string& screenName() const { return screen_; }
    bool screenLoadPending() const { return !pendingScreen_.empty(); }

    // Runs one logic frame of `dt` seconds of real time.
    void frame(double dt);
    // Draws the tree in order through `painter`, then overlays.
    void draw(Painter& painter);
    // The same, telling `entering` of each object before it draws (to say what drew what).
    void draw(Painter& painter, const std::function<void(const Object&)>& entering);
    // Resumes routines waiting for the end of the frame; call after draw().
    void endFrame();
    // True when the last frame changed nothing that shows: no input, call,
    // routine, tween, start or screen load. Such a frame need not be drawn.
    bool lastFrameQuiet() const { return quiet_; }
    // True when the last frame changed nothing but endless pulses and blinks:
    // such a frame may be shown at a lower rate.
    bool lastFrameAmbient() const { return ambient_; }
    // Real seconds until something is due (a call, tween end, routine wake);
    // 0 when the next frame has work; infinity when only input can change anything.
    double nextEventIn() const;

    // Runs `fn` on the main loop at the start of the next frame. The one call
    // that other threads may make (callbacks of outside libraries).
    void post(std::function<void()> fn);

    // The first live component of type T anywhere in the tree, or null.
    template <class T>
    T* findComponent() const {
        T* found = nullptr;
        visitComponents([&found](Component& c) {
            if (!found) found = dynamic_cast<T*>(&c);
            return found == nullptr;
        });
        return found;
    }

    // The app went to (or came back from) the background.
    void sendAppPause(bool paused);
    // The app is about to quit.
    void sendAppQuit();

    // The top-most shown, tap-taking image under a point (what a tap there reaches).
    Object* hitTest(Vec2 p);
    // True when a tap at `p` lands on `o` or on something inside it.
    bool tapReaches(const Object& o, Vec2 p);
    // Does now what a tap at `p` does, for a key that stands for one (the
    // focus ring stays, where a real tap hides it).
    void pressAt(Vec2 p) { dispatchTap(p); }

    TextField* focusedField() const { return focused_; }
    void setFocusedField(TextField* f) { focused_ = f; }

    // Component side.
    void registerComponent(Component& c);
    void requestUpdates(Component& c);
    void destroyLater(Object& o);
    // Something was shown, hidden, enabled or disabled: pending starts may now run.
    void activationChanged() { ++activationEpoch_; }

private:
    std::vector<Component*> allComponents() const;
    // Calls `fn` on every live component in tree order while it returns true.
    void visitComponents(const std::function<bool(Component&)>& fn) const;
    // Runs what other threads posted; true when there was any.
    bool runPosted();
    void dispatchTap(Vec2 p);
    void applyTyping();
    void runStarts();
    void finishDestroys();
    void destroyNow(Object& o);
    void forgetSubtree(Object& o);
    void performScreenLoad(std::string name);

    Clock clock_;
    Log log_;
    Random random_;
    Input input_;
    KeyFocus keyFocus_{*this};
    TweenManager tweens_;
    Scheduler scheduler_;
    std::unique_ptr<SoundOutput> ownSound_;
    std::unique_ptr<SettingsStore> ownStore_;
    std::unique_ptr<Platform> ownPlatform_;
    std::unique_ptr<Http> ownHttp_;
    std::unique_ptr<Socket> ownSocket_;
    std::unique_ptr<Reachability> ownReachability_;
    std::unique_ptr<DeviceId> ownDeviceId_;
    std::unique_ptr<Share> ownShare_;
    std::unique_ptr<ads::AdNetwork> ownAds_;
    std::unique_ptr<SettingsStore> ownResumeStore_;
    Services services_;
    SoundOutput* sound_;
    SettingsStore* store_;
    Platform* platform_;
    ScreenRegistry screens_;
    std::unique_ptr<Object> root_;
    std::string screen_, pendingScreen_;
    std::vector<Component*> updaters_;
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> pendingAwakes_;
    std::vector<Object*> destroyQueue_;
    TextField* focused_ = nullptr;
    uint64_t activationEpoch_ = 1, startsCheckedAt_ = 0;
    bool quiet_ = false;
    bool ambient_ = false;
    bool building_ = false;
    mutable std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::atomic<bool> anyPosted_{false};  // set with the lock held, read without it
};

}  // namespace rt
