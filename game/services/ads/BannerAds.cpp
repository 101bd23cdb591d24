/*
 * Creates the banner view, loads it and keeps it hidden. InitAd makes the view before loading it,
 * and each load event hides it again until ShowAds is called.
 */
#include "services/ads/BannerAds.h"

namespace Services::AdsServices::Ads {


void BannerAds::InitAd() {
    ServiceAd::InitAd();
    RequestBanner();
    LoadBanner();
}

void BannerAds::RequestBanner() {
    bannerView = network().CreateBanner(adUnitId, kSize, kPosition);
}

void BannerAds::LoadBanner() {
    // Needs the view that RequestBanner creates, as it is not tested for null here.
    adRequest = childDirectedRequest();
    bannerView->LoadAd(adRequest);
}

// Unlike the other kinds, earlier subscriptions are kept.
void BannerAds::AddListeners() {
    if (bannerView) subscribe(*bannerView);
}

void BannerAds::RemoveListeners() {
    if (bannerView) unsubscribe(*bannerView);
}

void BannerAds::HandleOnAdLoaded(const rt::ads::NoArgs& args) {
    ServiceAd::HandleOnAdLoaded(args);
    HideAds();
}

void BannerAds::ShowAds() {
    if (bannerView) bannerView->Show();
}

void BannerAds::HideAds() {
    if (bannerView) bannerView->Hide();
}

}  // namespace Services::AdsServices::Ads
