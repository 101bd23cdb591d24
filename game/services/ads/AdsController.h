#pragma once
// What the screens reach to show an ad. The controller is screen content: it
// starts the ad network with the application id and builds the services from
// its records. Instance() finds it; where no screen holds one, Instance()
// hands out a controller that shows nothing, so callers never test for it.
#include <vector>

#include "scene/Component.h"
#include "services/ads/AdsData.h"
#include "services/ads/AdsType.h"

namespace Services::AdsServices::Controllers {

class AdsController : public rt::Component {
public:
    static inline AdsController* _instance = nullptr;

    Data::AdsData adId;  // its adId is the network's application id
    std::vector<Data::AdsData> adsDataList;

    // The controller the loaded screens hold (it then survives screen
    // changes), or one that does nothing.
    static AdsController& Instance(rt::Runtime& rt);

    void start() override;
    void onDestroy() override;
    void Show(Enums::AdsType type);
    void Hide(Enums::AdsType type);
    void InitAds();
    void LoadAds();
};

}  // namespace Services::AdsServices::Controllers
