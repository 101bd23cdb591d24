#pragma once
// The full-screen ad between matches. It is loaded again as soon as it has
// been closed; a failed load is not retried.
#include <memory>

#include "services/ads/ServiceAd.h"

namespace Services::AdsServices::Ads {

class InterstitialAds : public ServiceAd {
public:
    Enums::AdsType AdsType() const override { return Enums::AdsType::INTERSTITIAL; }
    // Shows the ad if one has loaded; otherwise nothing, and nothing is queued.
    void ShowAds() override;
    void RequestInterstitalAds();
    void LoadInterstitalAds();
    bool IsLoaded() const { return interstitialView && interstitialView->IsLoaded(); }

protected:
    void InitAd() override;
    void AddListeners() override;
    void RemoveListeners() override;
    void HandleOnAdClosed(const rt::ads::NoArgs& args) override;

private:
    std::unique_ptr<rt::ads::InterstitialAd> interstitialView;
};

}  // namespace Services::AdsServices::Ads
