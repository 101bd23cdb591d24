#include "LudoTesting.h"

#include <cmath>
#include <stdexcept>

#include "scene/Button.h"
#include "scenes/GameStart.h"
#include "session/GameObj.h"

namespace ludo::testing {

TestGame::TestGame(Options options) {
    // The runtime is handed plain pointers to these members, so they must be declared before
    // runtime_ and outlive it.
    rt::Services services{&sound_, &store_, options.platform ? options.platform : &platform_};
    services.resumeStore = options.resumeStore;
    services.http = options.http;
    services.socket = options.socket;
    services.reachability = options.reachability;
    services.deviceId = options.deviceId;
    services.share = options.share;
    services.ads = options.ads;
    runtime_ = std::make_unique<rt::Runtime>(services, options.seed);
    // Made after the runtime whose log it reads, and before startGame so that start-up lines are
    // captured too.
    logs_ = std::make_unique<rt::LogCapture>(runtime_->log());
    if (options.game) scenes::startGame(*runtime_);
}

TestGame::~TestGame() {
    // The capture ends before its log does; what the tear-down says is nobody's business.
    runtime_->log().setQuiet(true);
    logs_.reset();
    // The tree goes first, while the stand-ins its services lean on are still here.
    runtime_.reset();
    scenes::endGame();
}

bool TestGame::loadScreen(const std::string& name) {
    if (!runtime_->loadScreenNow(name)) return false;
    stepFrames(1);
    return true;
}

void TestGame::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        runtime_->frame(rt::Clock::kStep);
        runtime_->endFrame();
    }
}

// The small subtraction absorbs rounding: 0.1 s at 1/60 s a frame may divide to a hair over 6 and
// must still give 6 frames, while 0.11 s gives 6.6 and so 7.
void TestGame::stepSeconds(double seconds) { stepFrames(int(std::ceil(seconds / rt::Clock::kStep - 1e-6))); }

bool TestGame::runUntil(const std::function<bool()>& done, double maxSeconds) {
    int frames = int(std::ceil(maxSeconds / rt::Clock::kStep));
    // The condition is tested before each frame and once after the last, so one that already holds
    // costs no frame.
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        stepFrames(1);
    }
    return done();
}

rt::Object* TestGame::find(const std::string& path) { return runtime_->find(path); }

rt::Object& TestGame::get(const std::string& path) {
    rt::Object* o = find(path);
    if (!o) throw std::runtime_error("no object at '" + path + "'");
    return *o;
}

void TestGame::tapAt(rt::Vec2 point) {
    runtime_->input().queueTap(point);
    stepFrames(1);
}

bool TestGame::tap(rt::Object& object) {
    rt::Rect r = object.worldRect();
    rt::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    bool reaches = false;
    // Walking up from the hit object lets a tap on a child, such as a button's label, count as
    // reaching the object. This is settled before the tap, whose frame may change the tree; the
    // tap is sent either way.
    for (rt::Object* hit = runtime_->hitTest(centre); hit; hit = hit->parent())
        if (hit == &object) reaches = true;
    tapAt(centre);
    return reaches;
}

bool TestGame::tap(const std::string& path) {
    rt::Object* o = find(path);
    return o && tap(*o);
}

bool TestGame::click(rt::Object& object) {
    // No hit test is made here, so a button covered by something else still clicks, unlike with
    // tap.
    auto* b = object.get<rt::Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
    b->click();
    stepFrames(1);
    return true;
}

bool TestGame::click(const std::string& path) {
    rt::Object* o = find(path);
    return o && click(*o);
}

void TestGame::pressKey(rt::Key key) { runtime_->input().queueKey(key, true); }
void TestGame::releaseKey(rt::Key key) { runtime_->input().queueKey(key, false); }

void TestGame::hitKey(rt::Key key) {
    pressKey(key);
    stepFrames(1);
    releaseKey(key);
    stepFrames(1);
}

}  // namespace ludo::testing
