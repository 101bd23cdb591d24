#pragma once
// The kinds of advertisement a screen can ask for.
#include <cstdint>

namespace Services::AdsServices::Enums {

enum class AdsType : int32_t { NONE, BANNER, INTERSTITIAL, REWARD };

}  // namespace Services::AdsServices::Enums
