/*
 * Keeps one full-screen ad ready to show. InitAd creates and loads it, and each close event loads
 * the same view again with the same request.
 */
#include "services/ads/InterstitialAds.h"

namespace Services::AdsServices::Ads {


void InterstitialAds::InitAd() {
    ServiceAd::InitAd();
    RequestInterstitalAds();
    LoadInterstitalAds();
}

void InterstitialAds::RequestInterstitalAds() {
    interstitialView = network().CreateInterstitial(adUnitId);
    adRequest = childDirectedRequest();
}

void InterstitialAds::LoadInterstitalAds() { interstitialView->LoadAd(adRequest); }

void InterstitialAds::AddListeners() {
    // Removing first means a repeated call leaves one set of handlers for this service.
    RemoveListeners();
    if (interstitialView) subscribe(*interstitialView);
}

void InterstitialAds::RemoveListeners() {
    if (interstitialView) unsubscribe(*interstitialView);
}

void InterstitialAds::HandleOnAdClosed(const rt::ads::NoArgs& args) {
    ServiceAd::HandleOnAdClosed(args);
    LoadInterstitalAds();
}

void InterstitialAds::ShowAds() {
    // IsLoaded also covers a missing view.
    if (IsLoaded()) interstitialView->Show();
}

}  // namespace Services::AdsServices::Ads
