#include "services/mail/attachment_list.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "services/mail/address_list.h"

namespace vok::mail {

namespace {

std::vector<std::string> splitPaths(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  auto flush = [&] {
    const auto first = current.find_first_not_of(" \t");
    if (first != std::string::npos)
      out.push_back(current.substr(first, current.find_last_not_of(" \t") - first + 1));
    current.clear();
  };
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == ',' || c == ';')) {
      flush();
      continue;
    }
    current += c;
  }
  flush();
  return out;
}

}  // namespace

AttachmentList parseAttachmentList(std::string_view text) {
  namespace fs = std::filesystem;
  AttachmentList list;
  for (std::string& path : splitPaths(text)) {
    std::error_code ec;
    if (hasControlCharacter(path)) {
      list.error = "Invalid attachment name";
    } else if (!fs::is_regular_file(path, ec)) {
      list.error = "Attachment not found: " + path;
    } else if (!std::ifstream(path, std::ios::binary)) {
      list.error = "Attachment cannot be read: " + path;
    }
    if (!list.ok()) break;
    list.paths.push_back(std::move(path));
  }
  if (!list.ok()) list.paths.clear();
  return list;
}

std::string attachmentField(std::string_view path) {
  if (path.find_first_of(",;") == std::string_view::npos) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

}  // namespace vok::mail
