// The ads layer against a scripted ad network, and the house ads the game
// ships with.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "ads/HouseAdNetwork.h"
#include "scene/Button.h"
#include "services/ads/AdsController.h"
#include "services/ads/AdsProcessor.h"
#include "services/events/EventManager.h"

namespace {

using Services::AdsServices::Controllers::AdsController;
using Services::AdsServices::Data::AdsData;
using Services::AdsServices::Enums::AdsType;
using Services::AdsServices::Processor::AdsProcessor;
using Ads = ludo::testing::ScriptedAdNetwork;

// Drives the ads layer by hand: a test passes records to the processor, raises the network's
// events on the scripted ads, then reads back the requests, the showings and the log.
class AdsTest : public ::testing::Test {
protected:
    // The processor gets a pointer to this function's own copy of the list, which is gone on
    // return. What the tests check afterwards must therefore not depend on the list still
    // existing.
    void initialize(std::vector<AdsData> records) { AdsProcessor::Initialize(game.runtime(), &records); }
    // Declared before the game, which is given its address, so that it is built first and
    // destroyed last.
    Ads ads;
    ludo::testing::TestGame game{{.ads = &ads}};
};

TEST_F(AdsTest, OneServicePerConfiguredKindAndTheFirstRecordOfAKindWins) {
    initialize({{AdsType::BANNER, "banner-1"}, {AdsType::INTERSTITIAL, "inter-1"}, {AdsType::BANNER, "banner-2"}});
    ASSERT_EQ(ads.banners.size(), 1u);
    // The third record is a second banner, so it is skipped: its id, banner-2, never reaches the
    // network.
    EXPECT_EQ(ads.banners[0]->unitId, "banner-1");
    ASSERT_EQ(ads.interstitials.size(), 1u);
    EXPECT_EQ(ads.interstitials[0]->unitId, "inter-1");
    EXPECT_FALSE(ads.videoTaken);  // no record, no video object touched
    EXPECT_EQ(AdsProcessor::service(AdsType::REWARD), nullptr);
    EXPECT_EQ(ads.banners[0]->size.width, 320);
    EXPECT_EQ(ads.banners[0]->size.height, 50);
    EXPECT_EQ(ads.banners[0]->position, rt::ads::AdPosition::Bottom);
}

TEST_F(AdsTest, AMissingOrEmptyListWarnsAndBuildsNothing) {
    // An empty list and a null pointer take the same way out: a warning, and the processor stays
    // uninitialized.
    initialize({});
    AdsProcessor::Initialize(game.runtime(), nullptr);
    EXPECT_TRUE(game.logs().contains("Ads data can not be null or empty"));
    EXPECT_FALSE(AdsProcessor::initialized());
    AdsProcessor::Show(game.runtime(), AdsType::BANNER);  // no service: nothing, no crash
    EXPECT_TRUE(ads.banners.empty());
}

TEST_F(AdsTest, EveryRequestIsChildDirected) {
    initialize({{AdsType::BANNER, "b"}, {AdsType::INTERSTITIAL, "i"}, {AdsType::REWARD, "r"}});
    // Closing an interstitial or a video makes its service ask for the next one, which adds a
    // second request to each.
    ads.interstitials[0]->OnAdClosed.raise({});
    ads.video.OnAdClosed.raise({});
    std::vector<rt::ads::AdRequest> all = ads.banners[0]->requests;
    for (auto* v : {&ads.interstitials[0]->requests, &ads.video.requests}) all.insert(all.end(), v->begin(), v->end());
    // One request for the banner, two for the interstitial and two for the video: the load at the
    // start and the reload after closing.
    ASSERT_EQ(all.size(), 5u);
    for (const auto& r : all) EXPECT_TRUE(r.tagForChildDirectedTreatment);
    // The video object is one for the whole network and is told its unit id with each load, so the
    // reload has to pass the id again.
    EXPECT_EQ(ads.video.unitIds, (std::vector<std::string>{"r", "r"}));
}

TEST_F(AdsTest, ALoadedBannerHidesItselfEvenRightAfterAShow) {
    initialize({{AdsType::BANNER, "b"}});
    AdsProcessor::Show(game.runtime(), AdsType::BANNER);
    EXPECT_TRUE(ads.banners[0]->shown);
    // The loaded handler hides the banner whatever was asked before, so a show that comes ahead of
    // the load is undone and has to be made again.
    ads.banners[0]->OnAdLoaded.raise({});
    EXPECT_FALSE(ads.banners[0]->shown);
    EXPECT_TRUE(game.logs().contains("HandleAdLoaded event received"));
    AdsProcessor::Show(game.runtime(), AdsType::BANNER);
    EXPECT_TRUE(ads.banners[0]->shown);
}

TEST_F(AdsTest, AnInterstitialShowsOnlyWhenLoadedAndReloadsWhenClosed) {
    initialize({{AdsType::INTERSTITIAL, "i"}});
    auto& inter = *ads.interstitials[0];
    // Nothing is loaded yet, so this show is dropped. It is not remembered for later, as the steps
    // below prove.
    AdsProcessor::Show(game.runtime(), AdsType::INTERSTITIAL);
    EXPECT_EQ(inter.showings, 0);
    // A load that completes later does not show the request made before it.
    inter.loaded = true;
    inter.OnAdLoaded.raise({});
    game.stepSeconds(1);
    EXPECT_EQ(inter.showings, 0);
    EXPECT_TRUE(game.logs().contains("HandleAdLoaded event received"));
    AdsProcessor::Show(game.runtime(), AdsType::INTERSTITIAL);
    EXPECT_EQ(inter.showings, 1);
    // Still only the request made by Initialize: showing does not ask for another ad, closing
    // does.
    ASSERT_EQ(inter.requests.size(), 1u);
    inter.OnAdClosed.raise({});
    EXPECT_EQ(inter.requests.size(), 2u);
    EXPECT_EQ(game.logs().levelOf("HandleAdClosed event received"), rt::LogLevel::Info);
}

TEST_F(AdsTest, AFailedLoadIsLoggedAndNotRetried) {
    initialize({{AdsType::INTERSTITIAL, "i"}});
    ads.interstitials[0]->OnAdFailedToLoad.raise({"No fill"});
    // Ten seconds leave room for a delayed retry to show itself; the count must stay at the one
    // request from Initialize.
    game.stepSeconds(10);
    EXPECT_EQ(ads.interstitials[0]->requests.size(), 1u);
    // A failure, so a warning; the texts stay as the network's handlers have always written them.
    EXPECT_EQ(game.logs().levelOf("HandleFailedToReceiveAd event received with message: No fill"), rt::LogLevel::Warning);
}

TEST_F(AdsTest, EachRewardDispatchesOneRewardWinBeforeItsLogLine) {
    initialize({{AdsType::REWARD, "r"}});
    auto* bus = Comman::Utils::EventManager::Instance(game.runtime());
    std::vector<size_t> linesAtDispatch;
    // Each dispatch notes how many log lines exist at that moment, which is compared below with
    // the place of the reward's own line.
    bus->AddListener(Comman::Utils::EventManager::EventName::RewardWin, [&](const std::vector<std::any>& args) {
        EXPECT_TRUE(args.empty());
        linesAtDispatch.push_back(game.logs().lines().size());
    });
    ads.video.OnAdRewarded.raise({"coins", 2.5});
    ads.video.OnAdRewarded.raise({"coins", 10});
    ASSERT_EQ(linesAtDispatch.size(), 2u);
    // The amount is written without padding: 2.5 stays 2.5, and 10 has no decimals.
    EXPECT_TRUE(game.logs().contains("HandleRewardBasedVideoRewarded event received for 2.5 coins"));
    EXPECT_TRUE(game.logs().contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
    // The first dispatch came before its own line was written.
    size_t firstLine = 0;
    for (size_t i = 0; i < game.logs().lines().size(); ++i)
        if (game.logs().lines()[i].text.find("for 2.5 coins") != std::string::npos) firstLine = i;
    // With n lines in the log at the dispatch, a line written later has index n or higher. Had it
    // been written first, its index would be n - 1 at most and this check would fail.
    EXPECT_LE(linesAtDispatch[0], firstLine);
}

TEST_F(AdsTest, ASecondInitializeRebuildsTheRegistry) {
    initialize({{AdsType::BANNER, "old"}, {AdsType::INTERSTITIAL, "i"}});
    initialize({{AdsType::BANNER, "new"}});
    // The scripted network lists each banner it was asked for, so the old one stays at index 0 and
    // the one from the second call is at index 1.
    ASSERT_EQ(ads.banners.size(), 2u);
    // The second list names no interstitial, so the service from the first call must be gone and
    // not carried over.
    EXPECT_EQ(AdsProcessor::service(AdsType::INTERSTITIAL), nullptr);
    AdsProcessor::Show(game.runtime(), AdsType::BANNER);
    EXPECT_TRUE(ads.banners[1]->shown);
}

TEST_F(AdsTest, TheSplashControllerStartsTheNetworkAndTheSelectionShowsTheBanner) {
    ASSERT_TRUE(game.loadScreen("Splash"));
    ASSERT_EQ(ads.initializedWith, (std::vector<std::string>{"ludo-house-app"}));
    ASSERT_EQ(ads.banners.size(), 1u);
    EXPECT_EQ(ads.banners[0]->unitId, "ludo-house-banner");
    // The load has to finish before the selection screen opens. Its handler hides the banner, so a
    // later load would undo the show that this test waits for.
    ads.banners[0]->OnAdLoaded.raise({});
    ASSERT_TRUE(game.runUntil([&] { return game.runtime().screenName() == "GameSelection"; }, 5));
    EXPECT_FALSE(ads.banners[0]->shown);
    // The selection does not show the banner on arrival but a moment later, within 0.15 s.
    game.stepSeconds(0.15);
    EXPECT_TRUE(ads.banners[0]->shown);
}

TEST(AdsControllerTest, WithoutAControllerShowsAreQuietlyDropped) {
    ludo::testing::TestGame game;
    // The splash screen, which brings the controller, is skipped on purpose.
    ASSERT_TRUE(game.loadScreen("GameSelection"));
    game.stepSeconds(0.5);
    // Instance still returns something to call here, so screens need no check of their own before
    // asking for an ad.
    AdsController::Instance(game.runtime()).Show(AdsType::INTERSTITIAL);
    EXPECT_FALSE(game.logs().contains("Ads data can not be null or empty"));
}

// The house network: loads finish on the main loop, the banner sits at the
// foot of the screen, and the card closes with its button.
rt::ads::HouseAds pictures() {
    // Only the pictures are named here. The link and the test for whether a picture ships are
    // added by the caller as needed.
    rt::ads::HouseAds h;
    h.banner = {"ads/banner"};
    h.card = {"ads/card"};
    h.close = {"ads/close"};
    return h;
}

class HouseAdsTest : public ::testing::Test {
protected:
    static rt::ads::HouseAds content(bool ships) {
        rt::ads::HouseAds h = pictures();
        h.link = "http://127.0.0.1/store";
        // The network asks this about a picture before it reports a load. A fixed answer lets a
        // test choose between success and failure without real picture files.
        h.ships = [ships](const rt::Picture&) { return ships; };
        return h;
    }
    // Built before the game, which takes its address.
    rt::ads::HouseAdNetwork house{content(true)};
    ludo::testing::TestGame game{{.game = false, .ads = &house}};
};

TEST_F(HouseAdsTest, LoadsFinishInTheNextFrameNotDuringTheRequest) {
    auto banner = house.CreateBanner("b", rt::ads::AdSize::Banner(), rt::ads::AdPosition::Bottom);
    int loaded = 0;
    // The first argument is the key under which the listener is kept; remove takes the same key.
    banner->OnAdLoaded.add(this, [&](const auto&) { ++loaded; });
    banner->LoadAd({true});
    EXPECT_EQ(loaded, 0);
    game.stepFrames(1);
    EXPECT_EQ(loaded, 1);
    banner->Show();
    rt::Object* strip = game.find("HouseBanner");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->activeInHierarchy());
    rt::Rect r = strip->worldRect();
    // The 320 by 50 banner is drawn at three times its size, 960 by 150, and its lower edge lies
    // on the foot of the reference screen.
    EXPECT_FLOAT_EQ(r.w, 960);
    EXPECT_FLOAT_EQ(r.h, 150);
    EXPECT_FLOAT_EQ(r.y + r.h, rt::kReferenceSize.y);
    banner->Hide();
    EXPECT_FALSE(strip->activeInHierarchy());
}

TEST_F(HouseAdsTest, TheCardOpensAndClosesWithItsButton) {
    auto inter = house.CreateInterstitial("i");
    std::vector<std::string> events;
    inter->OnAdOpening.add(this, [&](const auto&) { events.push_back("opening"); });
    inter->OnAdClosed.add(this, [&](const auto&) { events.push_back("closed"); });
    inter->Show();  // not loaded: nothing
    EXPECT_EQ(game.find("HouseInterstitial"), nullptr);
    inter->LoadAd({true});
    game.stepFrames(1);
    ASSERT_TRUE(inter->IsLoaded());
    inter->Show();
    ASSERT_NE(game.find("HouseInterstitial"), nullptr);
    // A showing uses up the load, so the interstitial needs another LoadAd before it can be shown
    // again.
    EXPECT_FALSE(inter->IsLoaded());
    ASSERT_TRUE(game.tap("HouseInterstitial/Close"));
    game.stepFrames(1);
    EXPECT_EQ(game.find("HouseInterstitial"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(HouseAdsTest, ClosingTheVideoEarnsTheReward) {
    auto& video = house.RewardBasedVideo();
    std::vector<std::string> events;
    video.OnAdRewarded.add(this, [&](const rt::ads::Reward& r) { events.push_back("rewarded " + r.type); });
    video.OnAdClosed.add(this, [&](const auto&) { events.push_back("closed"); });
    video.LoadAd({true}, "r");
    game.stepFrames(1);
    video.Show();
    ASSERT_TRUE(game.tap("HouseVideo/Close"));
    // The reward comes before the close, so a listener to the close can count on the reward having
    // been given.
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded reward", "closed"}));
    // The video belongs to the network, which outlives this body, while the listeners hold a
    // reference to the local list. They are removed so that no later event can reach a list that
    // is gone.
    video.OnAdRewarded.remove(this);
    video.OnAdClosed.remove(this);
}

TEST(HouseAdsMissingTest, AMissingPictureFailsTheLoad) {
    rt::ads::HouseAds content = pictures();
    // The pictures have names but none of them ships, which is enough to fail the load.
    content.ships = [](const rt::Picture&) { return false; };
    rt::ads::HouseAdNetwork house{content};
    ludo::testing::TestGame game{{.game = false, .ads = &house}};
    auto inter = house.CreateInterstitial("i");
    std::string failure;
    inter->OnAdFailedToLoad.add(&failure, [&](const rt::ads::AdFailedToLoadArgs& a) { failure = a.message; });
    inter->LoadAd({true});
    game.stepFrames(1);
    EXPECT_FALSE(inter->IsLoaded());
    // The failure message names the missing picture, so the log tells which file to look for.
    EXPECT_NE(failure.find("ads/card"), std::string::npos);
}

}  // namespace
