/*
 * Probes run on the page under integer ids, each paired in pending_ with a weak reference to its
 * ping; poll() settles them and frees the page's side, as the destructor does for those left.
 */
#include "WebReachability.h"

#include "Net.h"

namespace rt::web {

WebReachability::~WebReachability() {
    for (const Pending& p : pending_) ludo_web_probe_forget(p.probe);
}

NetworkReachability WebReachability::internetReachability() {
    switch (ludo_web_network()) {
        case 1: return NetworkReachability::ReachableViaCarrierDataNetwork;
        case 2: return NetworkReachability::ReachableViaLocalAreaNetwork;
        default: return NetworkReachability::NotReachable;
    }
}

std::shared_ptr<Ping> WebReachability::ping(const std::string& address) {
    auto ping = std::make_shared<Ping>(address);
    // Probe id 0 means none was started, so there is nothing to poll for this ping.
    if (const int probe = ludo_web_probe(address.c_str())) pending_.push_back({ping, probe});
    return ping;
}

void WebReachability::poll() {
    std::erase_if(pending_, [](const Pending& p) {
        auto ping = p.ping.lock();
        // 1 answered, -1 failed (never to be answered), 0 still out.
        const int state = ping ? ludo_web_probe_answered(p.probe) : -1;
        if (state == 0) return false;
        if (state > 0) ping->answer();
        // Reached for 1 and -1 alike: a failed ping just stops being polled and is told nothing.
        ludo_web_probe_forget(p.probe);
        return true;
    });
}

}  // namespace rt::web
