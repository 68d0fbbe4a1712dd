#include "platform/ui/window_position.h"

#include <charconv>
#include <exception>
#include <string>

#include "platform/base/current_managers.h"
#include "platform/base/ini_file.h"
#include "platform/ui/window.h"

namespace vok::ui {

namespace {
bool readInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

bool restorePosition(std::string_view procedure, Window& window) {
  auto& ini = currentIni();
  Geometry g = window.at;
  if (!readInt(ini.fetch(procedure, "XPos"), g.x) || !readInt(ini.fetch(procedure, "YPos"), g.y))
    return false;
  readInt(ini.fetch(procedure, "Width"), g.width);
  readInt(ini.fetch(procedure, "Height"), g.height);
  window.at = g;
  return true;
}

void storePosition(std::string_view procedure, const Window& window) {
  auto& ini = currentIni();
  try {
    ini.update(procedure, "XPos", std::to_string(window.at.x));
    ini.update(procedure, "YPos", std::to_string(window.at.y));
    ini.update(procedure, "Width", std::to_string(window.at.width));
    ini.update(procedure, "Height", std::to_string(window.at.height));
  } catch (const std::exception&) {
    // A position that cannot be kept is not worth a message: the window opens where
    // the desktop puts it next time.
  }
}

}  // namespace vok::ui
