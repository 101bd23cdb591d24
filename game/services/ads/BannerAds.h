#pragma once
// The banner along the foot of the screen. A freshly loaded banner stays
// hidden until a screen asks for it.
#include <memory>

#include "services/ads/ServiceAd.h"

namespace Services::AdsServices::Ads {

class BannerAds : public ServiceAd {
public:
    static constexpr rt::ads::AdSize kSize = rt::ads::AdSize::Banner();
    static constexpr rt::ads::AdPosition kPosition = rt::ads::AdPosition::Bottom;
    // Where the banner stands, in reference units: every screen it shows on keeps its texts and buttons out of it.
    static constexpr rt::Rect Area() { return rt::ads::bannerArea(kSize, kPosition); }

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
