#pragma once
// Settings kept in one JSON file. A save writes a temporary file beside it,
// flushes it (to the disk too, when the back end can) and renames it over the
// old one, so a crash mid-save leaves the previous settings intact. A missing
// file reads as empty. A corrupt one (not JSON, too large, values of the wrong
// type or size) reads as empty, or without the bad keys, with a warning, and is
// copied aside first (settings.json.corrupt) so that no save overwrites it
// unseen; so is one whose values the game had to repair. A save that fails
// warns once, not again until a save has worked.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "store/SettingsStore.h"

namespace rt {

class FileStore : public SettingsStore {
public:
    // Makes a written file durable (fsync on POSIX); false when that failed.
    using Sync = std::function<bool(const std::filesystem::path&)>;

    FileStore(std::filesystem::path file, Log& log, Sync sync = {});
    const std::filesystem::path& path() const { return file_; }
    void keepAsRead(const std::string& why) override;
    // Reads a settings file's text: false when it is not settings at all; else
    // the good values, and the keys of the ones dropped for their type or size.
    static bool parse(const std::string& text, std::map<std::string, Value>& values, std::vector<std::string>& dropped);

protected:
    bool commit(const std::map<std::string, Value>& values) override;

private:
    void load();
    void keepAside(const std::string& why, const std::string& outcome);
    std::filesystem::path file_;
    Log& log_;
    Sync sync_;
    bool keptAside_ = false;  // this run has copied the file aside (or tried to)
    bool failing_ = false;    // the last save failed, and said so
};

}  // namespace rt
