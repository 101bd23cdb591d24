/*
 * Connects an ad object's events to virtual handlers whose base versions only write log lines. The
 * subscriptions use the service's address as their key, so unsubscribe can find them again. The
 * runtime pointer set by make gives access to the log and the network.
 */
#include "services/ads/ServiceAd.h"

#include "core/Runtime.h"

namespace Services::AdsServices::Ads {

void ServiceAd::HandleOnAdLoaded(const rt::ads::NoArgs&) { log("HandleAdLoaded event received"); }
void ServiceAd::HandleOnAdFailedToLoad(const rt::ads::AdFailedToLoadArgs& args) {
    log("HandleFailedToReceiveAd event received with message: " + args.message, rt::LogLevel::Warning);
}
void ServiceAd::HandleOnAdOpened(const rt::ads::NoArgs&) { log("HandleAdOpened event received"); }
void ServiceAd::HandleOnAdClosed(const rt::ads::NoArgs&) { log("HandleAdClosed event received"); }
void ServiceAd::HandleOnAdLeavingApplication(const rt::ads::NoArgs&) { log("HandleAdLeavingApplication event received"); }

void ServiceAd::subscribe(rt::ads::AdEvents& e) {
    // The lambda calls a virtual handler, so a kind's override runs, such as the banner's hiding
    // on load.
    e.OnAdLoaded.add(this, [this](const auto& a) { HandleOnAdLoaded(a); });
    e.OnAdFailedToLoad.add(this, [this](const auto& a) { HandleOnAdFailedToLoad(a); });
    e.OnAdOpening.add(this, [this](const auto& a) { HandleOnAdOpened(a); });
    e.OnAdClosed.add(this, [this](const auto& a) { HandleOnAdClosed(a); });
    e.OnAdLeavingApplication.add(this, [this](const auto& a) { HandleOnAdLeavingApplication(a); });
}

void ServiceAd::unsubscribe(rt::ads::AdEvents& e) const {
    e.OnAdLoaded.remove(this);
    e.OnAdFailedToLoad.remove(this);
    e.OnAdOpening.remove(this);
    e.OnAdClosed.remove(this);
    e.OnAdLeavingApplication.remove(this);
}

void ServiceAd::log(const std::string& line, rt::LogLevel level) const {
    if (rt_) rt_->log().write(level, line);
}

// Unlike log, this needs rt_ to be set, so a probe built by the default constructor must not call
// it.
rt::ads::AdNetwork& ServiceAd::network() const { return rt_->ads(); }

}  // namespace Services::AdsServices::Ads
