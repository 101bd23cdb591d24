// The connectivity watch against a scripted network: the five-second cycle,
// the per-frame poll and the five-second time-out.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "services/net/InternetChecker.h"

namespace {

using rt::NetworkReachability;

class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.screens().add("Watch", [this](rt::Runtime&, rt::Object& root) { watch = &root.createChild("Watch").add<InternetChecker>(); });
        ASSERT_TRUE(game.loadScreen("Watch"));
    }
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
    game.stepSeconds(5.0);  // the next probe goes out
    ASSERT_EQ(net.pings, 2);
    EXPECT_TRUE(InternetChecker::internetConnectBool);  // true stays true until a probe fails
    game.stepSeconds(4.9);
    EXPECT_TRUE(InternetChecker::internetConnectBool);
    game.stepSeconds(0.2);
    EXPECT_FALSE(InternetChecker::internetConnectBool);
}

TEST_F(ConnectivityTest, WithNoNetworkTheFlagClearsAtTheNextCheckWithoutAPing) {
    net.last->answer();
    game.stepFrames(1);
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

TEST_F(ConnectivityTest, TheCycleGoesOnEveryFiveSeconds) {
    game.stepSeconds(5.0 * 6);
    EXPECT_EQ(net.pings, 7);
}

}  // namespace
