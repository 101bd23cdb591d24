#pragma once
// The advertisement layer's entry point as the screens see it. No ad network
// is linked into this build, so no controller registers itself and the
// screens' requests go unanswered; a later ad layer sets _instance.
namespace Services::AdsServices {
namespace Enums {
enum class AdsType { NONE, BANNER, INTERSTITIAL, REWARD };
}
namespace Controllers {
class AdsController {
public:
    static inline AdsController* _instance = nullptr;
    virtual ~AdsController() = default;
    // Shows (or loads and shows) an ad of this kind.
    virtual void Show(Enums::AdsType) {}
};
}  // namespace Controllers
}  // namespace Services::AdsServices
