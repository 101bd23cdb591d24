// The connectivity watch against a scripted network: the five-second cycle,
// the per-frame poll and the five-second time-out.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "services/net/InternetChecker.h"

namespace {

using rt::NetworkReachability;

// Puts one checker in a screen of its own; the tests then set the network's state, answer its
// pings and step the clock.
class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder runs inside loadScreen, so the pointer is set, and the first probe sent,
        // before a test body begins.
        game.screens().add("Watch", [this](rt::Runtime&, rt::Object& root) { watch = &root.createChild("Watch").add<InternetChecker>(); });
        ASSERT_TRUE(game.loadScreen("Watch"));
    }
    // Must stand before the game, which keeps using its address.
    ludo::testing::ScriptedReachability net;
    ludo::testing::TestGame game{{.reachability = &net}};
    InternetChecker* watch = nullptr;
};

TEST_F(ConnectivityTest, TheFirstProbePingsTheSettingsAddressAtOnce) {
    EXPECT_EQ(net.pings, 1);
    ASSERT_TRUE(net.last);
    EXPECT_EQ(net.last->address(), "127.0.0.1");
    EXPECT_FALSE(InternetChecker::internetConnectBool);  // nothing has answered yet
    EXPECT_TRUE(watch->object().survivesScreenChange());
}

TEST_F(ConnectivityTest, AnAnswerAfterTwoSecondsSetsTheFlagInTheNextFrame) {
    game.stepSeconds(2);
    // The answer only marks the ping. The flag follows when the checker polls it in the next
    // frame.
    net.last->answer();
    EXPECT_FALSE(InternetChecker::internetConnectBool);
    game.stepFrames(1);
    EXPECT_TRUE(InternetChecker::internetConnectBool);
    EXPECT_FALSE(watch->probing());
}

TEST_F(ConnectivityTest, APingUnansweredForFiveSecondsClearsTheFlag) {
    net.last->answer();
    game.stepFrames(1);
    ASSERT_TRUE(InternetChecker::internetConnectBool);
    // Probes start five seconds apart, counted from the start and not from the answer.
    game.stepSeconds(5.0);  // the next probe goes out
    ASSERT_EQ(net.pings, 2);
    EXPECT_TRUE(InternetChecker::internetConnectBool);  // true stays true until a probe fails
    // The second ping is about 4.9 s old here, just inside the limit; the next step takes it past
    // 5 s and the flag clears.
    game.stepSeconds(4.9);
    EXPECT_TRUE(InternetChecker::internetConnectBool);
    game.stepSeconds(0.2);
    EXPECT_FALSE(InternetChecker::internetConnectBool);
}

TEST_F(ConnectivityTest, WithNoNetworkTheFlagClearsAtTheNextCheckWithoutAPing) {
    net.last->answer();
    game.stepFrames(1);
    // The state is read only when a check begins, so the flag can lag behind a lost network by up
    // to one cycle.
    net.state = NetworkReachability::NotReachable;
    game.stepSeconds(5.0);
    EXPECT_EQ(net.pings, 1);
    EXPECT_FALSE(InternetChecker::internetConnectBool);
}

TEST_F(ConnectivityTest, MobileDataAloneIsProbedLikeALocalNetwork) {
    net.state = NetworkReachability::ReachableViaCarrierDataNetwork;
    game.stepSeconds(5.0);
    ASSERT_EQ(net.pings, 2);
    net.last->answer();
    game.stepFrames(1);
    EXPECT_TRUE(InternetChecker::internetConnectBool);
}

// Only a change of verdict is logged: the run starts offline, so a failing
// first probe says nothing, and every probe that agrees with the last says nothing.
TEST_F(ConnectivityTest, TheLogSaysWhenTheVerdictChangesAndOnlyThen) {
    // Counts the matching lines, where contains would miss a message written twice.
    auto said = [this](const char* what) {
        int n = 0;
        for (const rt::LogLine& l : game.logs().lines()) n += l.text.find(what) != std::string::npos;
        return n;
    };
    net.state = NetworkReachability::NotReachable;
    game.stepSeconds(5.0);
    EXPECT_EQ(said("Internet:"), 0);
    net.state = NetworkReachability::ReachableViaLocalAreaNetwork;
    game.stepSeconds(5.0);
    net.last->answer();
    // This step takes in the first answer and sends the next probe. That one is answered too, and
    // must add no second online line.
    game.stepSeconds(5.0);
    net.last->answer();
    game.stepFrames(1);
    EXPECT_EQ(said("Internet: online"), 1);
    net.state = NetworkReachability::NotReachable;
    // Ten seconds hold two checks, both without a network, for one offline line.
    game.stepSeconds(10.0);
    EXPECT_EQ(said("Internet: offline"), 1);
    EXPECT_FALSE(InternetChecker::internetConnectBool);
}

TEST_F(ConnectivityTest, TheCycleGoesOnEveryFiveSeconds) {
    game.stepSeconds(5.0 * 6);
    // One probe at the start and six more in 30 s. None is answered, so time-outs do not slow the
    // cycle.
    EXPECT_EQ(net.pings, 7);
}

}  // namespace
