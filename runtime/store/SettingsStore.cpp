/*
 * Keeps typed values in a map and tracks whether they still need to be committed. Changes only
 * mark the store dirty; flush() hands the whole map to commit() and clears the mark on success. A
 * second flag remembers a failed commit until the next change, which is what flushNewChanges()
 * uses to hold back retries.
 */
#include "store/SettingsStore.h"

namespace rt {

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // A value of the other type is not converted; the caller gets the fallback, as for a missing
    // key.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int32_t SettingsStore::getInt(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return fallback;
}

bool SettingsStore::isString(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<std::string>(it->second);
}

bool SettingsStore::isInt(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int32_t>(it->second);
}

void SettingsStore::setString(const std::string& key, std::string value) {
    values_[key] = std::move(value);
    dirty_ = true;
    unchangedSinceFailure_ = false;
}

// Marks the store dirty even when the value is the same, so callers that want to avoid a write
// must compare first.
void SettingsStore::setInt(const std::string& key, int32_t value) {
    values_[key] = value;
    dirty_ = true;
    unchangedSinceFailure_ = false;
}

void SettingsStore::deleteKey(const std::string& key) {
    // Deleting an absent key changes nothing and so causes no commit.
    if (values_.erase(key)) {
        dirty_ = true;
        unchangedSinceFailure_ = false;
    }
}

void SettingsStore::deleteAll() {
    values_.clear();
    dirty_ = true;
    unchangedSinceFailure_ = false;
}

bool SettingsStore::flush() {
    if (!dirty_) return true;
    if (!commit(values_)) {
        // The store stays dirty, so a direct flush() tries again even without a new change.
        unchangedSinceFailure_ = true;
        return false;
    }
    dirty_ = false;
    unchangedSinceFailure_ = false;
    return true;
}

bool SettingsStore::flushNewChanges() {
    if (dirty_ && unchangedSinceFailure_) return false;
    return flush();
}

}  // namespace rt
