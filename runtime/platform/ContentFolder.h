#pragma once
// Where the game's content (pictures, sounds, data) is read from.
#include <filesystem>

namespace rt {

// The installed content, at the data folder's place relative to the program's
// folder, wherever the prefix put both; else the content of the source tree
// this build was made from. An empty program folder means "not known".
std::filesystem::path findContentFolder(const std::filesystem::path& programFolder);

}  // namespace rt
