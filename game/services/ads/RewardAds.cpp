/*
 * Loads the network's shared video, shows it on request and turns an earned reward into a
 * RewardWin event. InitAd borrows the video and starts the first load; closing it starts the next
 * one. Handlers are keyed by this service, which must remove them before it is destroyed.
 */
#include "services/ads/RewardAds.h"

#include <sstream>

#include "services/events/EventManager.h"

namespace Services::AdsServices::Ads {

RewardAds::~RewardAds() {
    // The video object belongs to the network and outlives this service.
    if (rewardBasedVideo) RemoveListeners();
}

void RewardAds::InitAd() {
    ServiceAd::InitAd();
    RequestRewardVideo();
}

void RewardAds::RequestRewardVideo() {
    rewardBasedVideo = &network().RewardBasedVideo();
    adRequest = childDirectedRequest();
    rewardBasedVideo->LoadAd(adRequest, adUnitId);
}

// Does not use subscribe, because the close event has its own handler here, the one that requests
// the next video.
void RewardAds::AddListeners() {
    RemoveListeners();
    if (!rewardBasedVideo) return;
    auto& v = *rewardBasedVideo;
    v.OnAdLoaded.add(this, [this](const auto& a) { HandleOnAdLoaded(a); });
    v.OnAdFailedToLoad.add(this, [this](const auto& a) { HandleOnAdFailedToLoad(a); });
    v.OnAdOpening.add(this, [this](const auto& a) { HandleOnAdOpened(a); });
    v.OnAdStarted.add(this, [this](const auto& a) { HandleRewardBasedVideoStarted(a); });
    v.OnAdRewarded.add(this, [this](const auto& a) { HandleRewardBasedVideoRewarded(a); });
    v.OnAdClosed.add(this, [this](const auto& a) { HandleRewardBasedVideoClosed(a); });
    v.OnAdLeavingApplication.add(this, [this](const auto& a) { HandleOnAdLeavingApplication(a); });
}

void RewardAds::RemoveListeners() {
    if (!rewardBasedVideo) return;
    // Covers the five common events; started and rewarded exist only on this kind and are removed
    // separately.
    unsubscribe(*rewardBasedVideo);
    rewardBasedVideo->OnAdStarted.remove(this);
    rewardBasedVideo->OnAdRewarded.remove(this);
}

void RewardAds::HandleRewardBasedVideoStarted(const rt::ads::NoArgs&) { log("HandleRewardBasedVideoStarted event received"); }

void RewardAds::HandleRewardBasedVideoClosed(const rt::ads::NoArgs&) {
    log("HandleRewardBasedVideoClosed event received");
    RequestRewardVideo();
}

void RewardAds::HandleRewardBasedVideoRewarded(const rt::ads::Reward& reward) {
    // Instance returns null once the app is quitting; the reward is then logged but not announced.
    if (rt_)
        if (auto* bus = Comman::Utils::EventManager::Instance(*rt_))
            bus->DispatchEvent(Comman::Utils::EventManager::EventName::RewardWin, {});
    std::ostringstream amount;
    // std::to_string would write 2.5 as 2.500000.
    amount << reward.amount;  // general format: 10, 2.5
    log("HandleRewardBasedVideoRewarded event received for " + amount.str() + " " + reward.type);
}

void RewardAds::ShowAds() {
    if (IsLoaded()) rewardBasedVideo->Show();
}

}  // namespace Services::AdsServices::Ads
