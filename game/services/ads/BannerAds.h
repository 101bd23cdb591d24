#pragma once
// The banner along the foot of the screen. A freshly loaded banner stays
// hidden until a screen asks for it.
#include <memory>

#include "services/ads/ServiceAd.h"

namespace Services::AdsServices::Ads {

class BannerAds : public ServiceAd {
public:
    Enums::AdsType AdsType() const override { return Enums::AdsType::BANNER; }
    void ShowAds() override;
    void HideAds() override;
    void RequestBanner();
    void LoadBanner();

protected:
    void InitAd() override;
    void AddListeners() override;
    void RemoveListeners() override;
    void HandleOnAdLoaded(const rt::ads::NoArgs& args) override;

private:
    std::unique_ptr<rt::ads::BannerView> bannerView;
};

}  // namespace Services::AdsServices::Ads
