#pragma once
// A folder of its own under /tmp for one test, removed with everything in it afterwards.
// A folder that cannot be made (a full disk) fails the test there, not later as a
// confusing error somewhere under an empty path.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vok::test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder " + pattern);
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path path;
};

}  // namespace vok::test
