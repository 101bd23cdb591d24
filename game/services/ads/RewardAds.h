#pragma once
// The rewarded video: the network's one video object of the process. Each
// earned reward is announced on the event bus as RewardWin.
#include "services/ads/ServiceAd.h"

namespace Services::AdsServices::Ads {

class RewardAds : public ServiceAd {
public:
    ~RewardAds() override;
    Enums::AdsType AdsType() const override { return Enums::AdsType::REWARD; }
    // Shows the video if one has loaded; otherwise nothing.
    void ShowAds() override;
    void RequestRewardVideo();
    bool IsLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

protected:
    void InitAd() override;
    void AddListeners() override;
    void RemoveListeners() override;
    void HandleRewardBasedVideoStarted(const rt::ads::NoArgs&);
    void HandleRewardBasedVideoClosed(const rt::ads::NoArgs&);
    void HandleRewardBasedVideoRewarded(const rt::ads::Reward& reward);

private:
    rt::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
};

}  // namespace Services::AdsServices::Ads
