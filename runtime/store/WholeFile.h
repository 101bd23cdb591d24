#pragma once
// Files replaced whole: a reader sees the old content or the new, never half.
#include <filesystem>
#include <string_view>

namespace rt {

// Writes `bytes` into a neighbour of `file`, then renames it into place; false
// when either step fails, and then `file` is as it was and no neighbour is left.
bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace rt
