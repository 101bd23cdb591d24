#pragma once
// Texts and 32-bit integers under text keys: the player's settings and
// counters. Writes are gathered and committed by flush(), which the runtime
// calls at the end of any frame that changed something.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace rt {

class SettingsStore {
public:
    using Value = std::variant<std::string, int32_t>;
    virtual ~SettingsStore() = default;

    bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
    // True when `key` holds a text (isString) or an integer (isInt).
    bool isString(const std::string& key) const;
    bool isInt(const std::string& key) const;
    // The text under `key`; `fallback` when absent or an integer.
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    // The integer under `key`; `fallback` when absent or a text.
    int32_t getInt(const std::string& key, int32_t fallback = 0) const;
    void setString(const std::string& key, std::string value);
    void setInt(const std::string& key, int32_t value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Commits pending changes to storage; false if that failed (they stay pending).
    bool flush();
    // As flush(), but after a failed commit only once something has changed
    // again: a full disk is tried once per change, not once per frame.
    bool flushNewChanges();
    bool dirty() const { return dirty_; }
    const std::map<std::string, Value>& values() const { return values_; }
    // The game had to repair values it read (`why` names them): what storage
    // holds is kept aside before any save replaces it. A store in memory has nothing to keep.
    virtual void keepAsRead(const std::string& why) { (void)why; }

protected:
    // Writes every value; a back end overrides this to reach storage.
    virtual bool commit(const std::map<std::string, Value>&) { return true; }
    // Replaces the values without marking anything pending (used when loading).
    void replaceAll(std::map<std::string, Value> v) { values_ = std::move(v); }

private:
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool unchangedSinceFailure_ = false;
};

// Keeps everything in memory; what tests use.
class MemoryStore : public SettingsStore {};

}  // namespace rt
