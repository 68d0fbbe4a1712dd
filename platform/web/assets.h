#pragma once
// The kit's own browser-side files, served from memory: the page script and the style
// sheet every page names.
#include <optional>
#include <string_view>
#include <vector>

namespace vok::web {

struct Asset {
  std::string_view contentType;
  std::string_view body;
};

// The asset at `path` ("/scripts/vok.js"); nullopt for any other path.
std::optional<Asset> kitAsset(std::string_view path);
// The paths of every asset (the front server sends them to the portal).
std::vector<std::string_view> kitAssetPaths();

}  // namespace vok::web
