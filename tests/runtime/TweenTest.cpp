// Tween timings, curves, loops and stopping, on a bare runtime.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Runtime.h"
#include "scene/Image.h"
#include "tween/Ease.h"

namespace {

class TweenTest : public ::testing::Test {
protected:
    rt::Runtime runtime{rt::Services{}};
    rt::Object& obj = runtime.root().createChild("thing");

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    }
};

TEST_F(TweenTest, MoveEndsExactlyOnTimeAndCallsCompletionOnce) {
    int done = 0;
    runtime.tweens().move(obj, {300, 0, 0}, 0.3).ease(rt::Ease::Linear).onComplete([&] { ++done; });
    frames(9);
    EXPECT_NEAR(obj.position().x, 150, 0.01);
    frames(8);
    EXPECT_EQ(done, 0);
    frames(1);  // 18 frames = 0.3 s
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(obj.position().x, 300);
    frames(5);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ACosmeticTweenRunsButItsEndIsNoEventForSkippedTime) {
    EXPECT_TRUE(std::isinf(runtime.nextEventIn()));
    bool done = false;
    runtime.tweens().scale(obj, 2.f, 0.4).cosmetic().onComplete([&] { done = true; });
    EXPECT_TRUE(std::isinf(runtime.nextEventIn()));  // nothing waits on it
    EXPECT_EQ(runtime.tweens().activeCount(), 1u);    // yet it moves, so the loop keeps drawing
    frames(12);
    EXPECT_GT(obj.localScale.x, 1.f);
    EXPECT_FALSE(done);
    frames(12);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(obj.localScale.x, 2.f);
    runtime.tweens().move(obj, {1, 0, 0}, 0.5);
    EXPECT_NEAR(runtime.nextEventIn(), 0.5, 1e-9);  // an ordinary tween's end still is one
}

TEST_F(TweenTest, CurvesMatchTheirDefinitions) {
    struct Case { rt::Ease ease; float t; float expected; };
    const float s = 1.70158f;
    const Case cases[] = {
        {rt::Ease::Linear, 0.25f, 0.25f},
        {rt::Ease::OutQuad, 0.5f, 0.75f},
        {rt::Ease::InBack, 0.5f, 0.125f * ((s + 1) * 0.5f - s) * 2},  // t^2((s+1)t - s)
        {rt::Ease::OutBack, 0.5f, 1 + (-0.5f) * (-0.5f) * ((s + 1) * -0.5f + s)},
        {rt::Ease::InBounce, 1.f, 1.f},
        {rt::Ease::InBounce, 0.f, 0.f},
    };
    for (const Case& c : cases) EXPECT_NEAR(rt::applyEase(c.ease, c.t), c.expected, 1e-4) << int(c.ease) << " at " << c.t;
    // OutBack overshoots past 1 before settling; InBack dips below 0.
    EXPECT_GT(rt::applyEase(rt::Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(rt::applyEase(rt::Ease::InBack, 0.3f), 0.0f);
    EXPECT_EQ(rt::easeByName("OutBack"), rt::Ease::OutBack);
    EXPECT_EQ(rt::easeByName("no such curve"), rt::Ease::OutQuad);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensUntilResumed) {
    runtime.tweens().move(obj, {60, 0, 0}, 1.0).ease(rt::Ease::Linear);
    frames(30);
    float half = obj.position().x;
    runtime.clock().setTimeScale(0);
    frames(120);
    EXPECT_FLOAT_EQ(obj.position().x, half);
    runtime.clock().setTimeScale(1);
    frames(30);
    EXPECT_FLOAT_EQ(obj.position().x, 60);
}

TEST_F(TweenTest, YoyoLoopRunsBackAndForthWithoutEnd) {
    auto& img = obj.add<rt::Image>();
    img.color.a = 0;
    runtime.tweens().fade(img, 1.f, 0.5).ease(rt::Ease::Linear).loops(-1, rt::LoopType::Yoyo);
    frames(30);
    EXPECT_NEAR(img.color.a, 1, 1e-4);  // peak after one cycle
    frames(15);
    EXPECT_NEAR(img.color.a, 0.5, 1e-3);  // on the way back
    frames(15);
    EXPECT_NEAR(img.color.a, 0, 1e-4);
    frames(600);
    EXPECT_EQ(runtime.tweens().activeCount(), 1u);
}

TEST_F(TweenTest, FiniteYoyoEndsWhereItStartedAfterTwoLoops) {
    int done = 0;
    runtime.tweens().scale(obj, 1.3f, 0.15).loops(2, rt::LoopType::Yoyo).onComplete([&] { ++done; });
    frames(9);
    EXPECT_NEAR(obj.localScale.x, 1.3f, 1e-4);
    frames(9);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(obj.localScale.x, 1.f);
}

TEST_F(TweenTest, KillAllLeavesEveryValueWhereItGotTo) {
    rt::Object& other = runtime.root().createChild("other");
    bool completed = false;
    runtime.tweens().move(obj, {100, 0, 0}, 1).ease(rt::Ease::Linear).onComplete([&] { completed = true; });
    runtime.tweens().scale(other, 2.f, 1).ease(rt::Ease::Linear);
    frames(30);
    runtime.tweens().killAll();
    frames(60);
    EXPECT_NEAR(obj.position().x, 50, 0.01);
    EXPECT_NEAR(other.localScale.x, 1.5, 0.01);
    EXPECT_FALSE(completed);
    EXPECT_EQ(runtime.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, FromStartsAtTheGivenValueAndDelayHoldsTheStart) {
    obj.localScale = {1, 1, 1};
    runtime.tweens().scale(obj, 0.f, 0.5).from().delay(0.5).ease(rt::Ease::Linear);
    EXPECT_FLOAT_EQ(obj.localScale.x, 0);  // set at once
    frames(30);
    EXPECT_FLOAT_EQ(obj.localScale.x, 0);  // still in its delay
    frames(15);
    EXPECT_NEAR(obj.localScale.x, 0.5, 1e-3);
    frames(15);
    EXPECT_FLOAT_EQ(obj.localScale.x, 1);
}

TEST_F(TweenTest, JumpArcsUpwardsAndLandsOnTarget) {
    runtime.tweens().jump(obj, {0, 0, 0}, 35, 1, 0.3);
    frames(9);
    EXPECT_NEAR(obj.position().y, -35, 0.5);  // screen y grows downwards: up is negative
    frames(9);
    EXPECT_FLOAT_EQ(obj.position().y, 0);
}

TEST_F(TweenTest, RotateTurnsEachAxisFromWhereItStands) {
    obj.rotation = {10, 0, -20};
    runtime.tweens().rotate(obj, {10, 360, 40}, 1).ease(rt::Ease::Linear);
    frames(30);
    EXPECT_NEAR(obj.rotation.x, 10, 1e-3);  // an axis already at its target stays put
    EXPECT_NEAR(obj.rotation.y, 180, 0.01);
    EXPECT_NEAR(obj.rotation.z, 10, 0.01);
    frames(30);
    EXPECT_FLOAT_EQ(obj.rotation.y, 360);  // no wrapping to 0 at a full turn
    EXPECT_FLOAT_EQ(obj.rotation.z, 40);
}

TEST_F(TweenTest, ChainedTweensDoNotLoseTime) {
    // Each completion starts the next step, as a walking piece does: six 0.3 s steps take 1.8 s.
    int steps = 0;
    std::function<void()> next = [&] {
        if (++steps < 6) runtime.tweens().move(obj, {float(steps) * 10, 0, 0}, 0.3).onComplete(next);
    };
    runtime.tweens().move(obj, {0, 0, 0}, 0.3).onComplete(next);
    frames(6 * 18 - 1);
    EXPECT_EQ(steps, 5);
    frames(1);
    EXPECT_EQ(steps, 6);
}

// Steps of a walk, each started by the end of the one before, and (with
// `pause`) a delayed call between every two, as a turn waits before the next.
class Chain : public rt::Component {
public:
    double step = 0, pause = 0;
    int steps = 0, done = 0;
    int64_t endedAt = -1;  // the frame of the last step's end
    void awake() override { registerCall("next", [this] { walk(); }); }
    void walk() {
        runtime().tweens().move(object(), {float(done) * 10, 0, 0}, step).onComplete([this] {
            if (++done == steps) endedAt = runtime().clock().frameCount();
            else if (pause > 0) invoke("next", pause);
            else walk();
        });
    }
};

TEST_F(TweenTest, ChainsKeepTheirTimeAtEveryTimeScale) {
    // A chain ends on the first frame that reaches the sum of its waits: a link
    // that ends inside a frame hands its overshoot on to the next, even when
    // one frame holds several links.
    struct Case { double step, pause; int steps; float scale; int frames; };
    const Case cases[] = {
        {0.3, 0, 6, 1, 108}, {0.3, 0, 6, 2, 54}, {0.3, 0, 6, 4, 27},       // 4.5 frames a step at 4x
        {0.05, 0, 20, 1, 60}, {0.05, 0, 20, 4, 15},                     // three steps to two frames
        {0.05, 0, 7, 4, 6},                                             // 5.25 frames: the end rounds up once
        {0.3, 0.1, 5, 1, 114}, {0.3, 0.1, 5, 4, 29}, {0.3, 1.0, 3, 4, 44},  // tweens and delayed calls in turn
    };
    for (const Case& c : cases) {
        rt::Runtime rt{rt::Services{}};
        Chain& chain = rt.root().createChild("piece").add<Chain>();
        chain.step = c.step;
        chain.pause = c.pause;
        chain.steps = c.steps;
        rt.clock().setTimeScale(c.scale);
        const int64_t start = rt.clock().frameCount();
        chain.walk();
        for (int i = 0; i < 1000 && chain.endedAt < 0; ++i) {
            rt.frame(rt::Clock::kStep);
            rt.endFrame();
        }
        EXPECT_EQ(chain.endedAt - start, c.frames) << c.steps << " steps of " << c.step << " s, " << c.pause << " s between, at " << c.scale;
    }
}

TEST_F(TweenTest, AnUnscaledTweenTakesNoHeadStartFromALateEvent) {
    // An overlay popping in from the end of a walk step runs its full length on the wall clock.
    runtime.clock().setTimeScale(4);
    int64_t poppedAt = -1;
    runtime.tweens().move(obj, {10, 0, 0}, 0.05).onComplete([&] {  // ends a third of a frame late
        runtime.tweens().scale(obj, 2.f, 0.1).unscaled().onComplete([&] { poppedAt = runtime.clock().frameCount(); });
    });
    frames(1);
    EXPECT_EQ(obj.localScale.x, 1.f);
    frames(6);
    EXPECT_EQ(poppedAt, 7);
}

TEST_F(TweenTest, DestroyingTheTargetStopsItsTweens) {
    runtime.tweens().move(obj, {100, 0, 0}, 1);
    obj.destroy();
    frames(2);
    EXPECT_EQ(runtime.tweens().activeCount(), 0u);
    EXPECT_EQ(runtime.root().childCount(), 0u);
}

}  // namespace
