#include "services/mail/attachment_list.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vok::mail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The field's paths: blanks around a path are dropped, text between double quotes is
// kept as it stands, a doubled double quote inside them is one double quote.
std::vector<std::string> splitPaths(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  std::size_t kept = 0;  // the length of `current` without the blanks that may end it
  bool quoted = false, any = false;
  auto flush = [&] {
    if (any && kept > 0) out.push_back(current.substr(0, kept));
    current.clear();
    kept = 0;
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        kept = current.size();
        ++i;
      } else {
        quoted = !quoted;
        any = true;
      }
      continue;
    }
    if (!quoted && (c == ',' || c == ';')) {
      flush();
      continue;
    }
    if (!quoted && isBlank(c)) {
      if (any) current += c;  // kept only when more of the path follows
      continue;
    }
    current += c;
    kept = current.size();
    any = true;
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
    if (!fs::is_regular_file(path, ec)) {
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
  const bool plain = path.find_first_of(",;\"") == std::string_view::npos &&
                     (path.empty() || (!isBlank(path.front()) && !isBlank(path.back())));
  if (plain) return std::string(path);
  std::string out = "\"";
  for (char c : path) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string withAttachment(std::string_view field, std::string_view path) {
  if (path.find_first_not_of(" \t") == std::string_view::npos) return std::string(field);
  std::string_view list = field;
  while (!list.empty() && isBlank(list.back())) list.remove_suffix(1);
  if (list.find_first_not_of(" \t") == std::string_view::npos) return attachmentField(path);
  return std::string(list) + ", " + attachmentField(path);
}

}  // namespace vok::mail
