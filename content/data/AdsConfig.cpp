/*
 * Turns the ad configuration's JSON into records and tolerates bad input: without a readable JSON
 * object the caller gets the empty config, and a faulty unit record is skipped while the others
 * load in file order.
 */
#include "data/AdsConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace adsconfig {

namespace {

using Services::AdsServices::Enums::AdsType;

bool typeOf(const std::string& name, AdsType& out) {
    static const std::pair<const char*, AdsType> kinds[] = {
        {"BANNER", AdsType::BANNER}, {"INTERSTITIAL", AdsType::INTERSTITIAL}, {"REWARD", AdsType::REWARD}};
    for (auto& [n, t] : kinds)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

}  // namespace

AdsConfig load(const std::filesystem::path& file, rt::Log& log) {
    AdsConfig config;
    std::ifstream in(file);
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw, so
    // the one test below catches it.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!in.is_open() || j.is_discarded() || !j.is_object()) {
        log.warning("ads: cannot read " + file.string() + "; no ads this run");
        return config;
    }
    if (j.contains("appId") && j["appId"].is_string()) config.app.adId = j["appId"].get<std::string>();
    if (j.contains("units") && j["units"].is_array())
        for (const auto& u : j["units"]) {
            AdsType type;
            // The tests run left to right: each value is known to be a string before it is read,
            // and `type` is set once typeOf succeeds.
            if (!u.is_object() || !u.contains("type") || !u["type"].is_string() || !u.contains("id") || !u["id"].is_string() ||
                !typeOf(u["type"].get<std::string>(), type)) {
                log.warning("ads: " + file.string() + " has a unit record without a known type and an id; it is left out");
                continue;
            }
            config.units.push_back({type, u["id"].get<std::string>()});
        }
    return config;
}

}  // namespace adsconfig
