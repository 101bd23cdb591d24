#include "store/FileStore.h"

#include <fstream>
#include <vector>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rt {

using nlohmann::json;

FileStore::FileStore(std::filesystem::path file, Log& log, Sync sync) : file_(std::move(file)), log_(log), sync_(std::move(sync)) {
    load();
}

namespace {
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;  // settings are a few hundred bytes
constexpr size_t kMaxTextBytes = 4096;              // no name or address is longer
const char* const kFromDefaults = "the game starts from the defaults for what it could not read";
}  // namespace

void FileStore::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    const std::uintmax_t bytes = std::filesystem::file_size(file_, ec);
    if (ec || bytes > kMaxFileBytes) {
        keepAside(ec ? "cannot be measured" : "is too large to be settings", kFromDefaults);
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        log_.warning("settings: cannot read " + file_.string() + "; starting with empty settings");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, Value> values;
    std::vector<std::string> dropped;
    if (!parse(text.str(), values, dropped)) {
        keepAside("is corrupt", kFromDefaults);
        return;
    }
    if (!dropped.empty()) {
        std::string keys;
        for (const std::string& k : dropped) keys += (keys.empty() ? "'" : ", '") + k + "'";
        keepAside("has values of the wrong type or size under " + keys + "; the other keys are kept", kFromDefaults);
    }
    replaceAll(std::move(values));
}

bool FileStore::parse(const std::string& text, std::map<std::string, Value>& values, std::vector<std::string>& dropped) {
    if (text.size() > kMaxFileBytes) return false;
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) return false;
    for (auto& [key, v] : doc["values"].items()) {
        if (key.size() > kMaxTextBytes) {
            dropped.push_back(key.substr(0, 32) + "...");
        } else if (v.is_string() && v.get_ref<const std::string&>().size() <= kMaxTextBytes) {
            values[key] = v.get<std::string>();
        } else if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) {
            values[key] = int32_t(v.get<int64_t>());
        } else {
            dropped.push_back(key);
        }
    }
    return true;
}

void FileStore::keepAsRead(const std::string& why) {
    std::error_code ec;
    if (keptAside_ || !std::filesystem::exists(file_, ec)) return;
    keepAside(why, "the game goes on with the repaired values");
}

// A file that cannot be read as it is gets a copy beside it before any save
// replaces it, so a hand edit or a damaged disk loses nothing for good.
void FileStore::keepAside(const std::string& why, const std::string& outcome) {
    keptAside_ = true;
    std::error_code ec;
    for (int n = 1; n <= 9; ++n) {
        std::filesystem::path copy = file_;
        copy += n == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(n);
        if (std::filesystem::exists(copy, ec)) continue;
        if (std::filesystem::copy_file(file_, copy, ec)) {
            log_.warning("settings: " + file_.string() + " " + why + "; it is kept as " + copy.string() + " and " + outcome);
            return;
        }
        break;
    }
    log_.warning("settings: " + file_.string() + " " + why + "; no copy could be kept" + (ec ? " (" + ec.message() + ")" : "") +
                 "; " + outcome);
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
    auto fail = [&](const std::string& what) {
        // One warning for a run of failed saves (a full disk fails every one of them).
        if (!failing_) log_.warning("settings: " + what + "; the game goes on and the next save tries again");
        failing_ = true;
        std::filesystem::remove(tmp, ec);
        return false;
    };
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        // A text that is not UTF-8 is written with replacement characters rather than not at all.
        f << doc.dump(1, ' ', false, json::error_handler_t::replace);
        f.close();  // a full disk may only show when the last bytes go out
        if (!f) return fail("cannot write " + tmp.string());
    }
    // The new file must be on the disk before it replaces the old one.
    if (sync_ && !sync_(tmp)) return fail("cannot sync " + tmp.string());
    std::filesystem::rename(tmp, file_, ec);
    if (ec) return fail("cannot replace " + file_.string() + ": " + ec.message());
    failing_ = false;
    return true;
}

}  // namespace rt
