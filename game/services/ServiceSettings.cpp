#include "services/ServiceSettings.h"

#include "core/Runtime.h"

namespace ServiceSettings {

namespace {

std::string setting(rt::Runtime& rt, const char* variable, const char* key, const char* fallback) {
    std::string v = rt.platform().environment(variable);
    if (!v.empty()) return v;
    if (rt.store().isString(key)) {
        v = rt.store().getString(key);
        if (!v.empty()) return v;
    }
    return fallback;
}

}  // namespace

std::string serverUrl(rt::Runtime& rt) { return setting(rt, "LUDO_SERVER_URL", "ServerUrl", kDefaultServerUrl); }
std::string pingAddress(rt::Runtime& rt) { return setting(rt, "LUDO_PING_ADDRESS", "PingAddress", kDefaultPingAddress); }
std::string storeUrl(rt::Runtime& rt) { return setting(rt, "LUDO_STORE_URL", "StoreUrl", kDefaultStoreUrl); }

}  // namespace ServiceSettings
