#pragma once
// The browser page's files, from one folder and never from outside it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::server {

class StaticFiles {
public:
    // Serves `root` (an existing folder; kept as its canonical path).
    explicit StaticFiles(const std::filesystem::path& root);

    // The regular file inside the folder that a request target names ("/" is
    // index.html), or none: for a target that is not a plain path, climbs out,
    // or reaches outside through a symbolic link.
    std::optional<std::filesystem::path> resolve(std::string_view target) const;
    // The Content-Type for a file's name.
    static std::string contentType(const std::filesystem::path& file);
    // Whether a browser must ask again each time: the page and its service
    // worker, so that a new build is picked up at once.
    static bool revalidate(const std::filesystem::path& file);

private:
    std::filesystem::path root_;
};

}  // namespace ludo::server
