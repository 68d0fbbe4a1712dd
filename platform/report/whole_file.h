#pragma once
// A file's bytes in one read of its known size: page files are read for every page
// drawn, previewed or printed, PDFs before qpdf parses them, certificates and keys
// before signing.
#include <fstream>
#include <string>

namespace vok::report {

inline bool readWholeFile(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  data.resize(static_cast<std::size_t>(size));
  return static_cast<bool>(in.read(data.data(), size));
}

}  // namespace vok::report
