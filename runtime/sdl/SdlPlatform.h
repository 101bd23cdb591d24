#pragma once
// Operating-system services through SDL: links, folders, memory in use.
#include <SDL.h>

#include <string>

#include "platform/Platform.h"

namespace rt::sdl {

class SdlPlatform : public Platform {
public:
    SdlPlatform(const std::string& organisation, const std::string& app);
    bool openUrl(const std::string& url) override;
    std::filesystem::path persistentFolder() const override { return persistent_; }
    // The user's private cache folder for the app; the system's temporary folder where it cannot be made.
    std::filesystem::path temporaryFolder() const override { return cache_.empty() ? Platform::temporaryFolder() : cache_; }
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
    std::filesystem::path persistent_, content_, cache_;
    std::string settingsProblem_;
};

}  // namespace rt::sdl
