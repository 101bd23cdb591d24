#pragma once
// One configuration record: an ad kind and the ad network's id for it (or,
// in the controller's own record, the application id). Shipped as content.
#include <string>

#include "services/ads/AdsType.h"

namespace Services::AdsServices::Data {

struct AdsData {
    Enums::AdsType adName = Enums::AdsType::NONE;
    std::string adId;

    Enums::AdsType AdType() const { return adName; }
    const std::string& AdUnitId() const { return adId; }
};

}  // namespace Services::AdsServices::Data
