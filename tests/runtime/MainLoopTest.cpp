// The real-time loop: fixed 60 Hz logic, one draw per loop, sleeping when
// nothing moves, and dropping time after a stall instead of spiralling.
#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "platform/Backend.h"
#include "platform/MainLoop.h"
#include "scene/Image.h"

namespace {

// A back end with a clock that moves only when the loop sleeps or works.
class FakeBackend : public rt::Backend {
public:
    double clock = 0, workPerFrame = 0.001, stallAt = -1, stall = 0;
    int presents = 0, waits = 0;
    double quitAt = 10;
    rt::Services services() override { return {}; }
    double now() override { return clock; }
    void present(rt::Runtime& rt) override {
        ++presents;
        clock += workPerFrame;
        if (stallAt >= 0 && clock >= stallAt) {
            clock += stall;
            stallAt = -1;
        }
        if (clock >= quitAt) rt.platform().quit();
    }
    void waitForEvents(double s) override {
        ++waits;
        clock += s;
    }
    void pollEvents(rt::Runtime& rt) override {
        if (clock >= quitAt) rt.platform().quit();
    }
};

TEST(MainLoop, AStillScreenSleepsInsteadOfDrawing) {
    FakeBackend b;
    rt::Runtime runtime(b.services());
    rt::runMainLoop(runtime, b);
    EXPECT_LE(b.presents, 2);  // ten seconds with nothing moving: drawn once, not 600 times
    EXPECT_LT(b.waits, 200);   // and the loop wakes about twelve times a second
    EXPECT_NEAR(runtime.clock().time(), 10, 0.3);
}

TEST(MainLoop, AnimationRunsAtSixtyFramesASecond) {
    FakeBackend b;
    rt::Runtime runtime(b.services());
    rt::Object& o = runtime.root().createChild("mover");
    runtime.tweens().move(o, {500, 0, 0}, 20);  // still on its way when the run ends
    rt::runMainLoop(runtime, b);
    EXPECT_NEAR(b.presents, 600, 12);
    EXPECT_NEAR(double(runtime.clock().frameCount()), 600, 12);
}

TEST(MainLoop, APulseAloneIsShownTwentyFourTimesASecondWhileTheGameRunsAtSixty) {
    FakeBackend b;
    rt::Runtime runtime(b.services());
    rt::Object& o = runtime.root().createChild("glow");
    runtime.tweens().scale(o, 2.f, 0.5).loops(-1, rt::LoopType::Yoyo);
    rt::runMainLoop(runtime, b);
    EXPECT_NEAR(b.presents, 240, 12);
    EXPECT_NEAR(double(runtime.clock().frameCount()), 600, 12);
    EXPECT_LT(b.waits, 400);  // it wakes for each picture, not for every step in between
}

TEST(MainLoop, AStallIsCaughtUpInAFewStepsThenDropped) {
    FakeBackend b;
    b.stallAt = 2;
    b.stall = 3;  // the machine froze for three seconds
    rt::Runtime runtime(b.services());
    rt::Object& o = runtime.root().createChild("spinner");
    runtime.tweens().scale(o, 2.f, 1).loops(-1, rt::LoopType::Yoyo);
    rt::runMainLoop(runtime, b);
    // Game time lost most of the stall: it never runs faster than real time to make it up.
    EXPECT_LT(runtime.clock().time(), 7.5);
    EXPECT_GT(runtime.clock().time(), 6.5);
}

TEST(MainLoop, ADelayedCallStillFallsDueWhileTheLoopSleeps) {
    struct Late : rt::Component {
        double at = -1;
        void awake() override { registerCall("ring", [this] { at = runtime().clock().time(); }); }
    };
    FakeBackend b;
    rt::Runtime runtime(b.services());
    auto& late = runtime.root().createChild("late").add<Late>();
    late.invoke("ring", 3.0);
    rt::runMainLoop(runtime, b);
    EXPECT_NEAR(late.at, 3.0, 1.5 / 60);
    EXPECT_LE(b.presents, 4);  // the first frame, the frame of the call, and little else
}

}  // namespace
