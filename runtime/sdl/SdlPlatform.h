#pragma once
// Operating-system services through SDL: links, folders, memory in use.
#include <SDL.h>

#include <string>

#include "platform/Platform.h"

namespace rt::sdl {

class SdlPlatform : public Platform {
public:
    SdlPlatform(const std::string& organisation, const std::string& app);
    // Removes this run's own folder, if it needed one, with what is in it.
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    bool openUrl(const std::string& url) override;
    // The user's data folder for the app (XDG_DATA_HOME, else ~/.local/share);
    // where it cannot be made, a folder of this run's own (see settingsProblem()).
    std::filesystem::path persistentFolder() const override { return persistent_; }
    // The user's private cache folder for the app (XDG_CACHE_HOME, else ~/.cache);
    // where it cannot be made, a folder of this run's own.
    std::filesystem::path temporaryFolder() const override { return cache_; }
    std::string settingsProblem() const override { return settingsProblem_; }
    std::filesystem::path readOnlyFolder() const override { return content_; }
    std::string environment(const std::string& name) const override {
        const char* v = SDL_getenv(name.c_str());
        return v ? v : "";
    }
    // Resident memory of the process in bytes; 0 where the system does not tell.
    static size_t residentBytes();
    // Forces a written file onto the disk (fsync); true where the system cannot.
    static bool syncFile(const std::filesystem::path& file);

private:
    // This run's own folder, made on first need; a folder nobody can make when none can be.
    std::filesystem::path runFolder(const std::string& app);

    std::filesystem::path persistent_, content_, cache_;
    std::filesystem::path run_;  // this run's own folder, when one was made
    std::string settingsProblem_;
};

}  // namespace rt::sdl
