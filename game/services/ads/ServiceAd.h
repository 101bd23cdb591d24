#pragma once
// The base of a service for one kind of ad: it keeps the unit id and the
// request for the next load, and answers the network's events with log lines.
// Made through make<>(), which prepares the request and subscribes the
// handlers once the whole service exists (a constructor cannot reach the
// overrides of the kind being built).
#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "core/Log.h"
#include "services/ads/AdsType.h"

namespace rt {
class Runtime;
}

namespace Services::AdsServices::Ads {

class ServiceAd {
public:
    ServiceAd() = default;  // a probe, only asked for its kind
    virtual ~ServiceAd() = default;
    ServiceAd(const ServiceAd&) = delete;
    ServiceAd& operator=(const ServiceAd&) = delete;

    // Builds a service of kind T for `adUnitId`: it loads its ad and subscribes to its events.
    template <class T>
    static std::unique_ptr<T> make(rt::Runtime& rt, std::string adUnitId) {
        auto s = std::make_unique<T>();
        ServiceAd& base = *s;
        base.rt_ = &rt;
        base.adUnitId = std::move(adUnitId);
        base.InitAd();
        base.AddListeners();
        return s;
    }

    virtual Enums::AdsType AdsType() const { return Enums::AdsType::NONE; }
    virtual void ShowAds() {}
    virtual void HideAds() {}
    const rt::ads::AdRequest& request() const { return adRequest; }

protected:
    virtual void InitAd() { adRequest = rt::ads::AdRequest{}; }
    virtual void AddListeners() { RemoveListeners(); }
    virtual void RemoveListeners() {}
    virtual void HandleOnAdLoaded(const rt::ads::NoArgs&);
    virtual void HandleOnAdFailedToLoad(const rt::ads::AdFailedToLoadArgs& args);
    virtual void HandleOnAdOpened(const rt::ads::NoArgs&);
    virtual void HandleOnAdClosed(const rt::ads::NoArgs&);
    virtual void HandleOnAdLeavingApplication(const rt::ads::NoArgs&);

    // The only request this game sends: child-directed, nothing else.
    static rt::ads::AdRequest childDirectedRequest() { return rt::ads::AdRequest{true}; }
    // Subscribes the five common handlers to `events`, or removes them.
    void subscribe(rt::ads::AdEvents& events);
    void unsubscribe(rt::ads::AdEvents& events) const;
    // Writes a line to the game's log (a failure at warning level); nothing before the service has a runtime.
    void log(const std::string& line, rt::LogLevel level = rt::LogLevel::Info) const;
    rt::ads::AdNetwork& network() const;

    std::string adUnitId;
    rt::ads::AdRequest adRequest;
    rt::Runtime* rt_ = nullptr;
};

}  // namespace Services::AdsServices::Ads
