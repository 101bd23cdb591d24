// Delayed calls by name and resumable routines.
#include <gtest/gtest.h>

#include "core/Runtime.h"

namespace {

// Steps a runtime by hand in fixed steps and checks on which frame delayed calls and routines run.
// Caller registers its operations by name in awake and logs to calls when they ring; routines log
// to a local trace, with the frame number where timing matters. runtime.frame runs what has fallen
// due, and endFrame then resumes routines waiting for the end of the frame, so a whole frame needs
// both, in that order.
class Caller : public rt::Component {
public:
    std::vector<std::string> calls;
    void awake() override {
        registerCall("ping", [this] { calls.push_back("ping@" + std::to_string(runtime().clock().frameCount())); });
        registerCall("pong", [this] { calls.push_back("pong"); cancelInvoke("ping"); });
    }
};

// A bare flag tells nobody when it changes, so a routine waiting on it resumes only once a frame
// asks isDone.
struct Flag : rt::AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

class SchedulerTest : public ::testing::Test {
protected:
    rt::Runtime runtime{rt::Services{}};
    Caller& caller = runtime.root().createChild("caller").add<Caller>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    }
};

TEST_F(SchedulerTest, DelayedCallFallsDueOnTheFrameItsTimeIsReached) {
    caller.invoke("ping", 0.1);  // six frames
    frames(5);
    EXPECT_TRUE(caller.calls.empty());
    EXPECT_TRUE(caller.isInvoking("ping"));
    frames(1);
    ASSERT_EQ(caller.calls, std::vector<std::string>{"ping@6"});
    EXPECT_FALSE(caller.isInvoking("ping"));
}

TEST_F(SchedulerTest, CallsRunInDueOrderAndOneCanCancelAnother) {
    caller.invoke("ping", 0.5);
    caller.invoke("pong", 0.5);  // same frame, later: still runs after ping
    // All three fall due on frame 30, and equal times keep the order of the invoke calls. Pong's
    // cancelInvoke drops this ping although it is already due in that frame.
    caller.invoke("ping", 0.5);
    frames(30);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"ping@30", "pong"}));  // pong cancelled the second ping
}

TEST_F(SchedulerTest, TimeScaleZeroHoldsDelayedCalls) {
    caller.invoke("ping", 1.0);
    frames(30);
    runtime.clock().setTimeScale(0);
    // The first 30 frames used half of the second; these add nothing, so 30 more at scale 1
    // complete it.
    frames(600);
    EXPECT_TRUE(caller.calls.empty());
    runtime.clock().setTimeScale(1);
    frames(30);
    EXPECT_EQ(caller.calls.size(), 1u);
}

TEST_F(SchedulerTest, UnknownNamesAreLoggedNotCalled) {
    rt::LogCapture logs(runtime.log());
    caller.invoke("nothing", 0);
    frames(1);
    EXPECT_TRUE(logs.contains("no operation named 'nothing'"));
}

TEST_F(SchedulerTest, RoutinesResumeAcrossFramesAndWaits) {
    std::vector<std::string> trace;
    Flag flag;
    // The captures live in this lambda, not in the routine, so body must stay in scope until the
    // routine ends; a temporary lambda would leave it reading dead captures after its first wait.
    auto body = [&]() -> rt::Routine {
        trace.push_back("start@" + std::to_string(runtime.clock().frameCount()));
        co_await rt::nextFrame();
        trace.push_back("next@" + std::to_string(runtime.clock().frameCount()));
        co_await rt::seconds(0.5);
        trace.push_back("half@" + std::to_string(runtime.clock().frameCount()));
        co_await rt::until(flag);
        trace.push_back("flag@" + std::to_string(runtime.clock().frameCount()));
        co_await rt::endOfFrame();
        trace.push_back("end");
    };
    caller.startRoutine(body());
    EXPECT_EQ(trace, std::vector<std::string>{"start@0"});  // runs to its first wait at once
    frames(1);
    frames(30);
    EXPECT_EQ(trace.back(), "half@31");
    frames(10);
    EXPECT_EQ(trace.size(), 3u);
    flag.done = true;
    // Frame 1 + 30 + 10 + 1 = 42 sees the flag. endFrame is called separately to show that the
    // last wait ends there and not here.
    runtime.frame(rt::Clock::kStep);
    EXPECT_EQ(trace.back(), "flag@42");
    runtime.endFrame();  // after drawing
    EXPECT_EQ(trace.back(), "end");
    EXPECT_EQ(runtime.scheduler().pendingCount(), 0u);
}

TEST_F(SchedulerTest, DestroyingTheOwnerDropsItsCallsAndRoutines) {
    bool resumed = false;
    auto body = [&]() -> rt::Routine {
        co_await rt::seconds(0.2);
        resumed = true;
    };
    caller.startRoutine(body());
    caller.invoke("ping", 0.1);
    caller.object().destroy();
    frames(30);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(runtime.scheduler().pendingCount(), 0u);
}

TEST_F(SchedulerTest, NextEventTellsHowLongNothingHappens) {
    EXPECT_EQ(runtime.nextEventIn(), 0);  // the caller has yet to start
    frames(1);
    EXPECT_TRUE(std::isinf(runtime.nextEventIn()));
    caller.invoke("ping", 1.0);
    EXPECT_NEAR(runtime.nextEventIn(), 1.0, 1e-9);
    runtime.clock().setTimeScale(0);
    // With game time stopped the pending call cannot fall due, so the wait is infinite.
    EXPECT_TRUE(std::isinf(runtime.nextEventIn()));
}

}  // namespace
