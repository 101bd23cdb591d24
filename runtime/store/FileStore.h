#pragma once
// Settings kept in one JSON file. A save writes a temporary file beside it,
// flushes it and renames it over the old one, so a crash mid-save leaves the
// previous settings intact. A missing file reads as empty; an unreadable or
// corrupt one reads as empty with a warning.
#include <filesystem>

#include "core/Log.h"
#include "store/SettingsStore.h"

namespace rt {

class FileStore : public SettingsStore {
public:
    FileStore(std::filesystem::path file, Log& log);
    const std::filesystem::path& path() const { return file_; }

protected:
    bool commit(const std::map<std::string, Value>& values) override;

private:
    void load();
    std::filesystem::path file_;
    Log& log_;
};

}  // namespace rt
