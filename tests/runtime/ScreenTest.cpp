// Screens: load order, survivors, deferred destruction, objects that start hidden.
#include <gtest/gtest.h>

#include "core/Runtime.h"

namespace {

// Builds two small screens and checks the order of the lifecycle calls their components receive as
// screens load, change and lose objects. Recorders append their tag and the name of the call to
// this one journal, which tests compare with an expected list; it is global, so SetUp clears what
// an earlier test left. loadScreenNow acts at once, while loadScreen and destroy take effect in
// endFrame, so some tests call runtime.frame and endFrame apart to look at the tree in between.
// The last tests check the object tree itself: paths, sibling order, transforms and activity.
std::vector<std::string> journal;

class Recorder : public rt::Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void awake() override { journal.push_back(tag_ + ".awake"); requestUpdates(); }
    void onScreenLoaded() override { journal.push_back(tag_ + ".loaded"); }
    void start() override { journal.push_back(tag_ + ".start"); }
    void update() override {
        // Only the first update is noted, so the expected lists do not depend on how many frames a
        // test runs.
        if (!updated_) journal.push_back(tag_ + ".update");
        updated_ = true;
    }
    void onDestroy() override { journal.push_back(tag_ + ".destroy"); }
    void onEnable() override { journal.push_back(tag_ + ".enable"); }
    void onDisable() override { journal.push_back(tag_ + ".disable"); }

private:
    std::string tag_;
    bool updated_ = false;
};

class ScreenTest : public ::testing::Test {
protected:
    rt::Runtime runtime{rt::Services{}};
    void SetUp() override {
        journal.clear();
        runtime.screens().add("One", [](rt::Runtime&, rt::Object& root) {
            root.createChild("a").add<Recorder>("a");
            rt::Object& hidden = root.createChild("hidden");
            // Hidden before it gets its recorder, so h is not active until a test shows it.
            hidden.setActive(false);
            hidden.add<Recorder>("h");
        });
        runtime.screens().add("Two", [](rt::Runtime&, rt::Object& root) { root.createChild("b").add<Recorder>("b"); });
    }
    void frame() {
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
};

TEST_F(ScreenTest, LoadRunsAwakeThenLoadedThenStartThenTheFirstFrame) {
    ASSERT_TRUE(runtime.loadScreenNow("One"));
    frame();
    // The hidden h still gets awake and loaded, but no enable, start or update until it is shown.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "h.awake", "a.enable", "a.loaded", "h.loaded", "a.start", "a.update"}));
}

TEST_F(ScreenTest, HiddenObjectsStartWhenFirstShown) {
    runtime.loadScreenNow("One");
    frame();
    journal.clear();
    runtime.find("hidden")->setActive(true);
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"h.enable", "h.start", "h.update"}));
}

TEST_F(ScreenTest, LoadingByNameWaitsForTheEndOfTheFrame) {
    runtime.loadScreenNow("One");
    frame();
    journal.clear();
    ASSERT_TRUE(runtime.loadScreen("Two"));
    EXPECT_NE(runtime.find("a"), nullptr);  // still here during the frame
    runtime.frame(rt::Clock::kStep);
    EXPECT_NE(runtime.find("a"), nullptr);
    runtime.endFrame();
    EXPECT_EQ(runtime.find("a"), nullptr);
    EXPECT_EQ(runtime.screenName(), "Two");
    // h was never enabled, so it is destroyed without a disable. The new screen is even started
    // within the same endFrame; b.update is absent because no frame has run since.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.disable", "a.destroy", "h.destroy", "b.awake", "b.enable", "b.loaded", "b.start"}));
}

TEST_F(ScreenTest, SurvivorsStayAcrossScreensAndHearTheLoad) {
    runtime.loadScreenNow("One");
    rt::Object& keeper = runtime.root().createChild("keeper");
    keeper.add<Recorder>("k");
    keeper.setSurvivesScreenChange(true);
    // Cleared once the keeper is built, so a k.loaded found below can only come from the load of
    // Two.
    journal.clear();
    runtime.loadScreenNow("Two");
    EXPECT_EQ(runtime.find("keeper"), &keeper);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "k.loaded"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "k.destroy"), journal.end());
}

TEST_F(ScreenTest, UnknownScreensAreRefusedWithAWarning) {
    rt::LogCapture logs(runtime.log());
    EXPECT_FALSE(runtime.loadScreen("Nowhere"));
    EXPECT_TRUE(logs.contains("no screen named 'Nowhere'"));
}

TEST_F(ScreenTest, DestroyIsDeferredAndSafeDuringUpdates) {
    // A component that destroys its neighbour and itself while updates are running.
    struct Wrecker : rt::Component {
        rt::Object* victim = nullptr;
        void awake() override { requestUpdates(); }
        void update() override {
            // victim must be set before the first frame, as nothing checks it here. The wrecker
            // leaves in the same endFrame as its victim, so this pointer is not followed again
            // after the victim is gone.
            victim->destroy();
            object().destroy();
        }
    };
    runtime.loadScreenNow("One");
    rt::Object& w = runtime.root().createChild("wrecker");
    w.add<Wrecker>().victim = runtime.find("a");
    runtime.frame(rt::Clock::kStep);
    EXPECT_NE(runtime.find("a"), nullptr);
    runtime.endFrame();
    EXPECT_EQ(runtime.find("a"), nullptr);
    EXPECT_EQ(runtime.find("wrecker"), nullptr);
    frame();  // nothing dangles
}

TEST(ObjectTree, PathsSiblingOrderAndTransforms) {
    rt::Runtime runtime{rt::Services{}};
    rt::Object& a = runtime.root().createChild("A");
    rt::Object& b = a.createChild("B");
    rt::Object& c = b.createChild("C");
    EXPECT_EQ(runtime.find("A/B/C"), &c);
    EXPECT_EQ(runtime.find("A/X/C"), nullptr);
    rt::Object& d = a.createChild("D");
    rt::Object& e = a.createChild("E");
    // A's children are B, D, E. An index out of range is clamped: -5 puts E first, and 99 puts it
    // last at 2, which leaves D at 1 behind B.
    e.setSiblingIndex(-5);
    EXPECT_EQ(e.siblingIndex(), 0);
    e.setSiblingIndex(99);
    EXPECT_EQ(e.siblingIndex(), 2);
    EXPECT_EQ(d.siblingIndex(), 1);
    a.localPosition = {100, 100, 0};
    a.localScale = {2, 2, 1};
    b.localPosition = {10, 0, 0};
    // World position is the parent's position plus its scale times the local one: x is 100 + 2 *
    // 10 = 120. setPosition inverts this for the local value: (0 - 100) / 2 = -50.
    EXPECT_EQ(b.position(), (rt::Vec3{120, 100, 0}));
    b.setPosition({0, 0, 0});
    EXPECT_EQ(b.localPosition, (rt::Vec3{-50, -50, 0}));
    a.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
}

// Activity is remembered between changes: every show or hide anywhere above must still be seen.
TEST_F(ScreenTest, ActivityFollowsEveryChangeAboveAfterItWasAsked) {
    rt::Object& a = runtime.root().createChild("A");
    rt::Object& b = a.createChild("B");
    rt::Object& c = b.createChild("C");
    // Asked before anything is hidden, so that there is a remembered answer which the next change
    // has to overturn.
    EXPECT_TRUE(c.activeInHierarchy());
    a.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_FALSE(b.activeInHierarchy());
    rt::Object& late = b.createChild("Late");  // made under a hidden parent
    EXPECT_FALSE(late.activeInHierarchy());
    // B is hidden while A already hides everything below it. C's answer stays the same now, but
    // B's own state must count once A is shown again.
    b.setActive(false);
    a.setActive(true);
    EXPECT_FALSE(c.activeInHierarchy());  // B is still hidden
    EXPECT_TRUE(a.activeInHierarchy());
    b.setActive(true);
    EXPECT_TRUE(c.activeInHierarchy());
    EXPECT_TRUE(late.activeInHierarchy());
    c.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(b.activeInHierarchy());
}

}  // namespace
