#include "store/FileStore.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rt {

using nlohmann::json;

FileStore::FileStore(std::filesystem::path file, Log& log, Sync sync) : file_(std::move(file)), log_(log), sync_(std::move(sync)) {
    load();
}

void FileStore::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        log_.warning("settings: cannot read " + file_.string() + "; starting with empty settings");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        log_.warning("settings: " + file_.string() + " is corrupt; starting with empty settings");
        return;
    }
    std::map<std::string, Value> values;
    for (auto& [key, v] : doc["values"].items()) {
        if (v.is_string()) {
            values[key] = v.get<std::string>();
        } else if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) {
            values[key] = int32_t(v.get<int64_t>());
        } else {
            log_.warning("settings: ignoring key '" + key + "' of unexpected type");
        }
    }
    replaceAll(std::move(values));
}

bool FileStore::commit(const std::map<std::string, Value>& values) {
    json doc;
    doc["version"] = 1;
    json& out = doc["values"] = json::object();
    for (auto& [key, v] : values) {
        if (auto* s = std::get_if<std::string>(&v)) out[key] = *s;
        else out[key] = std::get<int32_t>(v);
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    auto tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << doc.dump(1);
        f.flush();
        if (!f) {
            log_.warning("settings: cannot write " + tmp.string());
            return false;
        }
    }
    // The new file must be on the disk before it replaces the old one.
    if (sync_ && !sync_(tmp)) {
        log_.warning("settings: cannot sync " + tmp.string());
        return false;
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) {
        log_.warning("settings: cannot replace " + file_.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace rt
