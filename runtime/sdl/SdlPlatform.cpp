#include "SdlPlatform.h"

#include "platform/ContentFolder.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif


namespace rt::sdl {

namespace {

namespace fs = std::filesystem;

// A base folder of the XDG layout: the variable when it names an absolute
// path (an empty or relative one is ignored, as the layout says), else
// `underHome` below HOME. Empty when there is neither.
fs::path xdgBase(const char* variable, const char* underHome) {
    if (const char* v = SDL_getenv(variable); v && *v == '/') return v;
    if (const char* home = SDL_getenv("HOME"); home && *home == '/') return fs::path(home) / underHome;
    return {};
}

// The app's folder below `base`, made and readable by the user alone: files
// written there are nobody else's to swap or read. Empty, with `why` set,
// when it cannot be made.
fs::path privateFolder(const fs::path& base, const std::string& organisation, const std::string& app, std::string& why) {
    if (base.empty()) {
        why = "HOME is not set";
        return {};
    }
    fs::path dir = base / organisation / app;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        why = dir.string() + ": " + (ec ? ec.message() : "not a folder");
        return {};
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

// A folder that nobody can make, so nothing is ever read from it and every
// write to it fails: what stands for a run folder that could not be made.
constexpr const char* kNowhere = "/dev/null/ludo";

// A new folder in the system's temporary folder that only this user can
// enter, made for this run alone (mkdtemp); empty when none can be made.
fs::path newRunFolder(const std::string& app) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
#if defined(__unix__) || defined(__APPLE__)
    std::string pattern = (temp / (app + "-run-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return {};
    return fs::path(name.data());
#else
    // A name that was free a moment ago is only ours if this call made it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir = temp / (app + "-run-" + std::to_string(std::rand()));
        if (fs::create_directory(dir, ec)) {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
            return dir;
        }
    }
    return {};
#endif
}

}  // namespace

SdlPlatform::SdlPlatform(const std::string& organisation, const std::string& app) {
    std::string why;
    cache_ = privateFolder(xdgBase("XDG_CACHE_HOME", ".cache"), organisation, app, why);
    persistent_ = privateFolder(xdgBase("XDG_DATA_HOME", ".local/share"), organisation, app, why);
    if (persistent_.empty()) {
        // No user data folder (a read-only home, say): settings are written to
        // a folder this run made, so no file another user left in the shared
        // temporary folder is read, and the next start will not find them.
        settingsProblem_ = "the user data folder cannot be made (" + why + ")";
        persistent_ = runFolder(app);
    }
    if (cache_.empty()) cache_ = runFolder(app);
    std::filesystem::path programFolder;
    if (char* base = SDL_GetBasePath()) {
        programFolder = base;
        SDL_free(base);
    }
    content_ = findContentFolder(programFolder);
}

SdlPlatform::~SdlPlatform() {
    std::error_code ec;
    if (!run_.empty()) fs::remove_all(run_, ec);
}

fs::path SdlPlatform::runFolder(const std::string& app) {
    if (run_.empty()) run_ = newRunFolder(app);
    return run_.empty() ? fs::path(kNowhere) : run_;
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
