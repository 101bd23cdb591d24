/*
 * Picks the installed content if it is there, else the build's content folder, and lists where its
 * pictures are.
 */
#include "platform/ContentFolder.h"

#ifndef LUDO_CONTENT_DIR
#define LUDO_CONTENT_DIR "content"
#endif
#ifndef LUDO_MADE_CONTENT_DIR
#define LUDO_MADE_CONTENT_DIR "made-content"
#endif
#ifndef LUDO_INSTALLED_CONTENT
#define LUDO_INSTALLED_CONTENT "../share/ludo"
#endif

namespace rt {

std::filesystem::path findContentFolder(const std::filesystem::path& programFolder) {
    if (!programFolder.empty()) {
        std::error_code ec;
        const std::filesystem::path installed = (programFolder / LUDO_INSTALLED_CONTENT).lexically_normal();
        // The error code makes a failed lookup count as "not there" instead of throwing.
        if (std::filesystem::is_directory(installed / "pictures", ec)) return installed;
    }
    return LUDO_CONTENT_DIR;
}

std::vector<std::filesystem::path> pictureFolders(const std::filesystem::path& contentFolder) {
    std::vector<std::filesystem::path> folders{contentFolder / "pictures"};
    // Paths are compared as written, so another spelling of the same folder gets only its own
    // pictures.
    if (contentFolder == std::filesystem::path(LUDO_CONTENT_DIR)) folders.push_back(std::filesystem::path(LUDO_MADE_CONTENT_DIR) / "pictures");
    return folders;
}

}  // namespace rt
