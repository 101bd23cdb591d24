#pragma once
// Where the game's content (pictures, sounds, data) is read from.
#include <filesystem>
#include <vector>

namespace rt {

// The installed content, at the data folder's place relative to the program's
// folder, wherever the prefix put both; else the content of the source tree
// this build was made from. An empty program folder means "not known".
std::filesystem::path findContentFolder(const std::filesystem::path& programFolder);

// Where the pictures of `contentFolder` are looked for, first found first:
// its own, and for the source tree's content, those this build renders (the
// tutorial's board positions), which an installation keeps with the others.
std::vector<std::filesystem::path> pictureFolders(const std::filesystem::path& contentFolder);

}  // namespace rt
