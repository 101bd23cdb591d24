#pragma once
// An advertisement network: banners, interstitials and the one rewarded
// video of the process, each raising its events on the main loop. The
// default network never fills a request: nothing loads and nothing shows.
#include <memory>
#include <string>
#include <vector>

#include "ads/AdEvent.h"
#include "core/Math.h"

namespace rt {
class Object;
class Runtime;
}

namespace rt::ads {

struct AdRequest {
    bool tagForChildDirectedTreatment = false;
};

struct AdSize {
    int width = 320, height = 50;  // density-independent pixels
    static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

// Where a banner of `size` stands, in reference units (the reference width is
// a 360 dp phone): centred across the screen, along its top or its foot.
constexpr Rect bannerArea(AdSize size, AdPosition position) {
    const float unitsPerDp = kReferenceSize.x / 360.0f;
    const float w = float(size.width) * unitsPerDp, h = float(size.height) * unitsPerDp;
    return {(kReferenceSize.x - w) / 2, position == AdPosition::Bottom ? kReferenceSize.y - h : 0, w, h};
}

struct NoArgs {};
struct AdFailedToLoadArgs {
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0;
};

// The five events every kind of ad raises.
struct AdEvents {
    AdEvent<NoArgs> OnAdLoaded;
    AdEvent<AdFailedToLoadArgs> OnAdFailedToLoad;
    AdEvent<NoArgs> OnAdOpening;
    AdEvent<NoArgs> OnAdClosed;
    AdEvent<NoArgs> OnAdLeavingApplication;
};

class BannerView : public AdEvents {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest&) {}
    virtual void Show() {}
    virtual void Hide() {}
};

class InterstitialAd : public AdEvents {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest&) {}
    virtual bool IsLoaded() const { return false; }
    virtual void Show() {}
};

class RewardBasedVideoAd : public AdEvents {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest&, const std::string& /*adUnitId*/) {}
    virtual bool IsLoaded() const { return false; }
    virtual void Show() {}
    AdEvent<NoArgs> OnAdStarted;
    AdEvent<Reward> OnAdRewarded;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // The runtime this network shows its ads in; called once, when the runtime is made.
    virtual void attach(Runtime&) {}
    // Starts the network for the application with this id.
    virtual void Initialize(const std::string& /*appId*/) {}
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& /*adUnitId*/, AdSize, AdPosition) {
        return std::make_unique<BannerView>();
    }
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& /*adUnitId*/) {
        return std::make_unique<InterstitialAd>();
    }
    // The process-wide rewarded video.
    virtual RewardBasedVideoAd& RewardBasedVideo() { return rewardBasedVideo_; }
    // The objects of the runtime that the banners shown now are drawn with
    // (none for a network that draws its own), so that a picture of the
    // screen can tell what they cover.
    virtual std::vector<const Object*> shownBanners() const { return {}; }

private:
    RewardBasedVideoAd rewardBasedVideo_;
};

}  // namespace rt::ads
