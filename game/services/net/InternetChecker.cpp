/*
 * Runs a repeating probe and publishes its verdict in internetConnectBool. InternetCheck starts a
 * ping, and update settles it as answered or timed out.
 */
#include "services/net/InternetChecker.h"

#include <limits>

#include "core/Runtime.h"
#include "services/ServiceSettings.h"

// The name must match the one given to invoke in InternetCheck.
void InternetChecker::awake() { registerCall("InternetCheck", [this] { InternetCheck(); }); }

void InternetChecker::start() {
    if (pingAddress.empty()) pingAddress = ServiceSettings::pingAddress(runtime());
    object().setSurvivesScreenChange(true);
    requestUpdates();
    InternetCheck();
}

void InternetChecker::InternetCheck() {
    invoke("InternetCheck", kCycle);
    if (runtime().reachability().internetReachability() == rt::NetworkReachability::NotReachable) {
        InternetIsNotAvailable();
        return;
    }
    ping = runtime().reachability().ping(pingAddress);
    pingStartTime = runtime().clock().time();
}

void InternetChecker::update() {
    if (!ping) return;
    // Completion is tested before the timeout, so an answer first noticed at the limit still
    // counts.
    if (ping->isDone()) {
        InternetAvailable();
        ping.reset();
    } else if (runtime().clock().time() - pingStartTime >= waitingTime) {
        InternetIsNotAvailable();
        ping.reset();
    }
}

void InternetChecker::setConnected(bool online) {
    if (online != internetConnectBool)
        runtime().log().info(online ? "Internet: online" : "Internet: offline, the buttons that need it do nothing");
    internetConnectBool = online;
}

double InternetChecker::nextEventIn() const {
    // With no ping there is no deadline. A ping begun at 10 and asked about at 12 gives 3.
    if (!ping) return std::numeric_limits<double>::infinity();
    return std::max(0.0, pingStartTime + waitingTime - runtime().clock().time());
}
