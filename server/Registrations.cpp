#include "Registrations.h"

namespace ludo::server {

namespace {
// What the game sends when the device has no id of its own (JSONLoader::kNoDeviceId).
constexpr const char* kNoDeviceId = "123456789";
}  // namespace

bool Registrations::wellFormed(const std::string& id) {
    if (id == kNoDeviceId) return true;
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

Registrations::Outcome Registrations::add(const std::string& id) {
    if (id == kNoDeviceId) return Outcome::Anonymous;
    if (ids_.count(id)) return Outcome::Known;
    if (ids_.size() >= capacity_) return Outcome::Full;
    ids_.insert(id);
    return Outcome::Added;
}

}  // namespace ludo::server
