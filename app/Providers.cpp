/*
 * Owns the implementations of the runtime's services and lends them out. The constructor makes
 * what the build flags and `online` allow, with() puts plain pointers to them into a Services, and
 * attach() completes the ads with what only a Runtime can tell. This object must outlive whatever
 * uses those pointers.
 */
#include "Providers.h"

#include <filesystem>

#include "screens/ButtonController.h"
#include "services/ServiceSettings.h"
#if LUDO_WITH_BEAST
#include "beast/BeastSocket.h"
#endif
#if LUDO_WITH_NET
#include "curl/CurlHttp.h"
#include "system/SystemDeviceId.h"
#include "system/SystemReachability.h"
#endif

Providers::Providers(rt::Log& log, bool online) {
#if LUDO_WITH_NET
    if (online) {
        http_ = std::make_unique<rt::curl::CurlHttp>(log);
        reachability_ = std::make_unique<rt::system::SystemReachability>(log);
        deviceId_ = std::make_unique<rt::system::SystemDeviceId>();
#if LUDO_WITH_BEAST
        socket_ = std::make_unique<rt::beast::BeastSocket>(log);
#endif
    }
#else
    (void)log;
    (void)online;
#endif
    rt::ads::HouseAds house;
    house.banner = {"ads/banner"};
    house.card = {"ads/card"};
    house.close = {"ads/close"};
    // Made whatever the flags say, so with() can set `ads` without a test.
    ads_ = std::make_unique<rt::ads::HouseAdNetwork>(std::move(house));
}

Providers::~Providers() = default;

void Providers::attach(rt::Runtime& runtime) {
    rt::ads::HouseAds& house = ads_->content();
    house.headline = "Ludo for everyone at the table";
    house.link = ServiceSettings::storeUrl(runtime) + "?id=" + ButtonController::kPackageId;
    const std::filesystem::path pictures = runtime.platform().readOnlyFolder() / "pictures";
    // The folder is captured by value because the function is kept after attach() returns. With an
    // error_code, exists() reports a failure as false instead of throwing.
    house.ships = [pictures](const rt::Picture& p) {
        std::error_code ec;
        return std::filesystem::exists(pictures / (p.id + ".svg"), ec);
    };
}

rt::Services Providers::with(rt::Services s) const {
    // A service that was not made leaves the caller's own entry in place.
    if (http_) s.http = http_.get();
    if (socket_) s.socket = socket_.get();
    if (reachability_) s.reachability = reachability_.get();
    if (deviceId_) s.deviceId = deviceId_.get();
    s.ads = ads_.get();
    return s;
}
