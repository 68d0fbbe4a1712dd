// The client code rules: the characters a code may hold and the folders proposed for it.
#include <string>

#include "maintenance/clients/client_windows.h"
#include "platform/base/text_util.h"

namespace vok::maint {

bool validClientCode(std::string_view code) {
  const std::string c = clip(code);
  for (char ch : c)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-')) return false;
  return true;
}

std::string defaultClientFolder(std::string_view root, std::string_view code, std::string_view sub) {
  const std::string r = clip(root), s = clip(sub);
  if (r.empty()) return {};
  // The root's own separator joins the levels: "\\" for a Windows root, "/" for a
  // root written with slashes only.
  const char* sep = r.find('/') != std::string::npos && r.find('\\') == std::string::npos ? "/" : "\\";
  std::string folder = r + sep + clip(code);
  if (!s.empty()) folder += sep + s;
  return folder;
}

}  // namespace vok::maint
