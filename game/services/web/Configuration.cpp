// The configuration answer, read apart from the request that fetched it (so
// that it can be tried on any bytes by itself).
#include <nlohmann/json.hpp>

#include "services/web/JSONLoader.h"

bool JSONLoader::readConfiguration(const std::string& text, std::optional<std::string>& version) {
    nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    if (data.is_discarded()) return false;
    version.reset();
    if (data.is_object()) {
        auto it = data.find("cur_ver");
        if (it != data.end() && it->is_string()) version = it->get<std::string>();
    }
    return true;
}
