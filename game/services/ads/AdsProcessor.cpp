/*
 * Builds at most one service for each ad kind from the given records and keeps them in a shared
 * map, where Show and Hide look them up by kind. Initialize has to run with records first; Clear
 * drops the services and returns to the state before it.
 */
#include "services/ads/AdsProcessor.h"

#include "core/Runtime.h"
#include "services/ads/BannerAds.h"
#include "services/ads/InterstitialAds.h"
#include "services/ads/RewardAds.h"

namespace Services::AdsServices::Processor {

namespace {

// A temporary Kind is made just to ask its type. The first record of that type wins and later ones
// are ignored; with none, the kind gets no service.
template <class Kind>
void build(rt::Runtime& rt, const std::vector<Data::AdsData>& records,
           std::map<Enums::AdsType, std::unique_ptr<Ads::ServiceAd>>& container) {
    const Enums::AdsType type = Kind().AdsType();
    for (const Data::AdsData& r : records) {
        if (r.AdType() != type) continue;
        container[type] = Ads::ServiceAd::make<Kind>(rt, r.AdUnitId());
        return;
    }
}

}  // namespace

void AdsProcessor::Initialize(rt::Runtime& rt, const std::vector<Data::AdsData>* adsDatas) {
    if (!adsDatas || adsDatas->empty()) {
        rt.log().warning("Ads data can not be null or empty");
        return;
    }
    // Emptied first, so a kind missing from the new records does not keep its old service.
    _adsContainer.clear();
    build<Ads::BannerAds>(rt, *adsDatas, _adsContainer);
    build<Ads::InterstitialAds>(rt, *adsDatas, _adsContainer);
    build<Ads::RewardAds>(rt, *adsDatas, _adsContainer);
    _isInitialize = true;
}

void AdsProcessor::Show(rt::Runtime& rt, Enums::AdsType adsType) {
    // Passing null only logs the warning and leaves _isInitialize false, so a call made too early
    // finds no service and does nothing more.
    if (!_isInitialize) Initialize(rt, nullptr);
    if (auto* s = service(adsType)) s->ShowAds();
}

void AdsProcessor::Hide(rt::Runtime& rt, Enums::AdsType adsType) {
    if (!_isInitialize) Initialize(rt, nullptr);
    if (auto* s = service(adsType)) s->HideAds();
}

void AdsProcessor::Clear() {
    _adsContainer.clear();
    _isInitialize = false;
}

Ads::ServiceAd* AdsProcessor::service(Enums::AdsType adsType) {
    auto it = _adsContainer.find(adsType);
    return it == _adsContainer.end() ? nullptr : it->second.get();
}

}  // namespace Services::AdsServices::Processor
