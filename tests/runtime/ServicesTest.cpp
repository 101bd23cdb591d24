// The runtime's door from other threads, and the do-nothing services a run
// has when nothing better is lent to it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LudoTesting.h"

namespace {

// Checks how work reaches the main loop and how the runtime behaves with only its default
// services. post queues a closure from whichever thread calls it, makes nextEventIn zero so the
// loop has no reason to sleep, and the next frame runs the queue on the main thread. The tests
// step frames by hand through TestGame, so they can look at results before and after the queue is
// drained. The last test covers ad events, whose handlers are grouped by the address of an owner.
TEST(PostTest, WorkPostedFromOtherThreadsRunsOnTheMainLoopAtTheNextFrameInOrder) {
    ludo::testing::TestGame game{{.game = false}};
    rt::Runtime& runtime = game.runtime();
    EXPECT_GT(runtime.nextEventIn(), 0);
    std::vector<int> ran;
    std::atomic<bool> onMain{true};
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                runtime.post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) onMain = false;
                    // Packs thread and position into one number: 2037 is item 37 of thread 2, and
                    // dividing by 1000 gives the thread back.
                    ran.push_back(t * 1000 + i);
                });
        });
    for (auto& p : posters) p.join();
    EXPECT_TRUE(ran.empty());  // nothing runs on the posting threads
    EXPECT_EQ(runtime.nextEventIn(), 0);
    game.stepFrames(1);
    ASSERT_EQ(ran.size(), 400u);
    EXPECT_TRUE(onMain);
    for (int t = 0; t < 4; ++t) {  // each thread's work in the order it was posted
        // Below the smallest value, 0 from thread 0. The order between different threads is left
        // open.
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
    EXPECT_FALSE(runtime.lastFrameQuiet());
}

TEST(PostTest, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    ludo::testing::TestGame game{{.game = false}};
    int second = 0;
    // If the inner work joined the drain under way, work that posts itself again would never let
    // the frame end.
    game.runtime().post([&] { game.runtime().post([&] { ++second; }); });
    game.stepFrames(1);
    EXPECT_EQ(second, 0);
    game.stepFrames(1);
    EXPECT_EQ(second, 1);
}

TEST(DefaultServicesTest, WithoutProvidersEveryServiceAnswersAndNothingIsReached) {
    ludo::testing::TestGame game{{.game = false}};
    rt::Runtime& runtime = game.runtime();
    auto request = runtime.http().send(rt::HttpMethod::Get, "http://127.0.0.1/", {}, {});
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(runtime.reachability().internetReachability(), rt::NetworkReachability::NotReachable);
    EXPECT_FALSE(runtime.reachability().ping("127.0.0.1")->isDone());
    EXPECT_TRUE(runtime.deviceId().deviceUniqueIdentifier().empty());
    rt::RgbImage image;
    EXPECT_FALSE(runtime.share().captureScreen(runtime, image));
    auto banner = runtime.ads().CreateBanner("b", rt::ads::AdSize::Banner(), rt::ads::AdPosition::Bottom);
    int events = 0;
    // The address of events is the owner key, and its value counts both outcomes: zero after a
    // second means the ad neither loaded nor failed.
    banner->OnAdLoaded.add(&events, [&](const auto&) { ++events; });
    banner->OnAdFailedToLoad.add(&events, [&](const auto&) { ++events; });
    banner->LoadAd({true});
    game.stepSeconds(1);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(runtime.http().busy());
}

TEST(AdEventTest, HandlersRunInOrderAndAHandlerRemovedDuringARaiseIsNotCalled) {
    rt::ads::AdEvent<int> event;
    std::vector<std::string> calls;
    int a = 0, b = 0;
    event.add(&a, [&](int v) {
        calls.push_back("a" + std::to_string(v));
        event.remove(&b);
    });
    event.add(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    // A second handler under the same owner: it still runs after b is removed, and remove(&a)
    // below takes both of a's handlers at once.
    event.add(&a, [&](int v) { calls.push_back("a again" + std::to_string(v)); });
    event.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a again1"}));
    event.remove(&a);
    EXPECT_EQ(event.count(), 0u);
}

}  // namespace
