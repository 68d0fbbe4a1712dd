#pragma once
// Paths that come from outside (a file dialog, a setting) checked against the folder
// they must lie in.
#include <filesystem>

namespace vok::booking {

// True when `file` is a regular file lying directly in `folder` (links and ".."
// resolved before comparing).
bool fileDirectlyIn(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace vok::booking
