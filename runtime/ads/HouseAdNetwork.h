#pragma once
// An ad network that serves the game's own ads: a banner strip along the foot
// of the screen and a full-screen card that the player closes. Loads finish
// one frame later and every event is raised on the main loop. A tap on an ad
// opens the link it advertises.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "ads/AdNetwork.h"
#include "draw/Picture.h"

namespace rt::ads {

// What the house ads show; a load fails when its picture does not ship.
struct HouseAds {
    Picture banner;  // the 320 x 50 strip
    Picture card;    // the full-screen card of interstitials and videos
    Picture close;   // the card's close button
    std::string headline;  // the card's line of text
    std::string link;
    std::function<bool(const Picture&)> ships;
};

class HouseAdNetwork : public AdNetwork {
public:
    explicit HouseAdNetwork(HouseAds ads);
    ~HouseAdNetwork() override;

    void attach(Runtime& rt) override;
    void Initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;
    std::vector<const Object*> shownBanners() const override;
    // What the ads show and link to; may be changed until the first ad loads.
    HouseAds& content() { return shared_->ads; }

    // Runtime and content shared with the ads this network made; the runtime
    // is null once the network has gone.
    struct Shared {
        Runtime* rt = nullptr;
        HouseAds ads;
        std::string appId;
        std::set<const Object*> banners;  // the objects of the banners made and not yet gone
    };

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<RewardBasedVideoAd> video_;
};

}  // namespace rt::ads
