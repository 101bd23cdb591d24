#include "SdlPlatform.h"

#include "platform/ContentFolder.h"

#include <fstream>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif


namespace rt::sdl {

namespace {

// The user's own cache folder for the app (XDG_CACHE_HOME, else ~/.cache), made
// readable by the user alone: files written there (a shared screenshot) are
// nobody else's to swap or read. Empty when it cannot be made.
std::filesystem::path privateCacheFolder(const std::string& organisation, const std::string& app) {
    std::filesystem::path base;
    if (const char* xdg = SDL_getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = SDL_getenv("HOME"); home && *home == '/') base = std::filesystem::path(home) / ".cache";
    if (base.empty()) return {};
    std::filesystem::path dir = base / organisation / app;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return {};
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return dir;
}

}  // namespace

SdlPlatform::SdlPlatform(const std::string& organisation, const std::string& app) {
    cache_ = privateCacheFolder(organisation, app);
    if (char* pref = SDL_GetPrefPath(organisation.c_str(), app.c_str())) {
        persistent_ = pref;
        SDL_free(pref);
    } else {
        // No user data folder (a read-only home, say): settings can still be
        // written for this run, but the next start will not find them.
        settingsProblem_ = std::string("the user data folder cannot be made (") + SDL_GetError() + ")";
        persistent_ = Platform::temporaryFolder();
    }
    std::filesystem::path programFolder;
    if (char* base = SDL_GetBasePath()) {
        programFolder = base;
        SDL_free(base);
    }
    content_ = findContentFolder(programFolder);
}

bool SdlPlatform::openUrl(const std::string& url) {
    // Only web links: a link never names a local file or program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

bool SdlPlatform::syncFile(const std::filesystem::path& file) {
#if defined(__unix__) || defined(__APPLE__)
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    (void)file;
    return true;
#endif
}

size_t SdlPlatform::residentBytes() {
#if defined(__linux__)
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (statm >> pages >> resident) return resident * 4096;
#endif
    return 0;
}

}  // namespace rt::sdl
