#include "services/ads/AdsController.h"

#include "core/Runtime.h"
#include "services/ads/AdsProcessor.h"

namespace Services::AdsServices::Controllers {

using Processor::AdsProcessor;

AdsController& AdsController::Instance(rt::Runtime& rt) {
    if (!_instance) _instance = rt.findComponent<AdsController>();
    if (_instance) {
        _instance->object().setSurvivesScreenChange(true);
        return *_instance;
    }
    static AdsController none;  // on no object: shows nothing
    return none;
}

void AdsController::start() {
    InitAds();
    LoadAds();
    // Its services serve every later screen, so the controller stays for the run.
    Instance(runtime());
}

void AdsController::onDestroy() {
    if (_instance == this) _instance = nullptr;
    // The services lean on this run's ad network; they go with the controller.
    AdsProcessor::Clear();
}

void AdsController::InitAds() { runtime().ads().Initialize(adId.AdUnitId()); }

void AdsController::LoadAds() { AdsProcessor::Initialize(runtime(), &adsDataList); }

void AdsController::Show(Enums::AdsType type) {
    if (started()) AdsProcessor::Show(runtime(), type);
}

void AdsController::Hide(Enums::AdsType type) {
    if (started()) AdsProcessor::Hide(runtime(), type);
}

}  // namespace Services::AdsServices::Controllers
