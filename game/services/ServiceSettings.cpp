/*
 * Resolves each service address in the same order: a non-empty environment variable, a non-empty
 * string in the store, then a fallback. The fallback follows the platform's origin when there is a
 * usable one and is the loopback default otherwise. Nothing is kept between calls, so a changed
 * setting is seen at the next one.
 */
#include "services/ServiceSettings.h"

#include <string_view>

#include "core/Runtime.h"

namespace ServiceSettings {

namespace {

// A game served from somewhere takes only that origin, from the platform (a
// page's own address, never its query): a link cannot send a player's device
// id elsewhere.
std::string onOrigin(const std::string& origin, std::string_view url) {
    // The search for the path starts after "://", whose own slashes would otherwise match. The
    // default store URL thus gives "/store/apps/details", and a URL without a path gives "/".
    const size_t host = url.find("://");
    const size_t path = host == std::string_view::npos ? url.npos : url.find('/', host + 3);
    return origin + std::string(path == url.npos ? "/" : url.substr(path));
}

std::string hostOf(const std::string& origin) {
    const size_t host = origin.find("://");
    return host == std::string::npos ? origin : origin.substr(host + 3);
}

std::string setting(rt::Runtime& rt, const char* variable, const char* key, const std::string& fallback) {
    std::string v = rt.platform().environment(variable);
    if (!v.empty()) return v;
    // A stored value of another type counts as not set, and so does an empty string.
    if (rt.store().isString(key)) {
        v = rt.store().getString(key);
        if (!v.empty()) return v;
    }
    return fallback;
}

}  // namespace

std::string serverUrl(rt::Runtime& rt) {
    const std::string origin = rt.platform().origin();
    return setting(rt, "LUDO_SERVER_URL", "ServerUrl", origin.empty() ? kDefaultServerUrl : onOrigin(origin, kDefaultServerUrl));
}

std::string pingAddress(rt::Runtime& rt) {
    const std::string origin = rt.platform().origin();
    return setting(rt, "LUDO_PING_ADDRESS", "PingAddress", origin.empty() ? kDefaultPingAddress : hostOf(origin));
}

std::string storeUrl(rt::Runtime& rt) {
    const std::string origin = rt.platform().origin();
    return setting(rt, "LUDO_STORE_URL", "StoreUrl", origin.empty() ? kDefaultStoreUrl : onOrigin(origin, kDefaultStoreUrl));
}

std::string gameServer(rt::Runtime& rt) {
    std::string fallback = kDefaultGameServer;
    const std::string origin = rt.platform().origin();
    if (origin.rfind("https://", 0) == 0) fallback = "wss://" + origin.substr(8);
    else if (origin.rfind("http://", 0) == 0) fallback = "ws://" + origin.substr(7);
    std::string url = setting(rt, "LUDO_GAME_SERVER", "GameServer", fallback);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace ServiceSettings
