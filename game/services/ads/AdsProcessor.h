#pragma once
// The registry of ad services: one per configured kind, built from the
// configuration records, and the show and hide requests forwarded to them.
#include <map>
#include <memory>
#include <vector>

#include "services/ads/AdsData.h"
#include "services/ads/ServiceAd.h"

namespace rt {
class Runtime;
}

namespace Services::AdsServices::Processor {

class AdsProcessor {
public:
    // Builds one service per kind that has a record (the first record of a kind wins).
    static void Initialize(rt::Runtime& rt, const std::vector<Data::AdsData>* adsDatas);
    static void Show(rt::Runtime& rt, Enums::AdsType adsType);
    static void Hide(rt::Runtime& rt, Enums::AdsType adsType);
    // Forgets every service, as at the start of a run; nothing may reach them afterwards.
    static void Clear();
    // The service of a kind, or null.
    static Ads::ServiceAd* service(Enums::AdsType adsType);
    static bool initialized() { return _isInitialize; }

private:
    static inline std::map<Enums::AdsType, std::unique_ptr<Ads::ServiceAd>> _adsContainer;
    static inline bool _isInitialize = false;
};

}  // namespace Services::AdsServices::Processor
