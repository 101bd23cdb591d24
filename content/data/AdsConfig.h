#pragma once
// The ad configuration that ships as content (data/ads.json): the network's
// application id and one unit id per kind of ad.
#include <filesystem>
#include <vector>

#include "services/ads/AdsData.h"

namespace rt {
class Log;
}

namespace adsconfig {

struct AdsConfig {
    Services::AdsServices::Data::AdsData app;
    std::vector<Services::AdsServices::Data::AdsData> units;
};

// Reads the file; a missing or broken file gives no records and one warning.
AdsConfig load(const std::filesystem::path& file, rt::Log& log);

}  // namespace adsconfig
