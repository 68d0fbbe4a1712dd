/*
 * Keeps window geometry as four integers in an INI section per procedure, and works out which file
 * an operator's section belongs in. Restoring and storing both first ask for the current positions
 * file and fall back to the program's INI object when there is none. That choice is shared state
 * behind a mutex, so it can be switched while other threads open or close windows. Failures
 * reported as standard exceptions during reading or writing are absorbed, so a window still opens
 * and closes without its kept position.
 */
#include "platform/ui/window_position.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/current_managers.h"
#include "platform/base/ini_file.h"
#include "platform/ui/window.h"

namespace vok::ui {

namespace {

std::mutex positionsMutex;
std::shared_ptr<IniFile> positionsFile;  // null: the INI object keeps them

// Hands out a shared owner, not a reference: a caller can finish with the old file after
// keepPositionsIn replaces it. The lock covers the pointer, not the reads and writes that follow.
std::shared_ptr<IniFile> keptPositions() {
  std::lock_guard lock(positionsMutex);
  return positionsFile;
}

// The whole text must be a number: "120" passes, while "120px" or an empty text is refused.
bool readInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

std::string safeFileName(std::string_view name) {
  std::string out;
  for (char ch : name) {
    // isalnum is undefined for negative values, which a plain char may hold for non-ASCII bytes.
    const auto u = static_cast<unsigned char>(ch);
    out += std::isalnum(u) || ch == '-' || ch == '_' ? ch : '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // Trailing underscores are dropped, so "Acme Ltd." gives "Acme_Ltd"; a name with nothing left,
  // such as "..", becomes "_" and still makes a path component.
  return out.empty() ? std::string("_") : out;
}

}  // namespace

bool restorePosition(std::string_view procedure, Window& window) {
  const std::shared_ptr<IniFile> own = keptPositions();
  const IniFile& ini = own ? *own : currentIni();
  // Works on a copy, so a failure part way leaves the window's geometry untouched.
  Geometry g = window.at;
  try {
    if (!readInt(ini.fetch(procedure, "XPos"), g.x) || !readInt(ini.fetch(procedure, "YPos"), g.y))
      return false;
    // The size is optional: an empty Width or Height leaves the window's present one, and the
    // position still counts as restored.
    readInt(ini.fetch(procedure, "Width"), g.width);
    readInt(ini.fetch(procedure, "Height"), g.height);
  } catch (const std::exception&) {
    return false;  // an unreadable file keeps nothing
  }
  window.at = g;
  return true;
}

void storePosition(std::string_view procedure, const Window& window) {
  const std::shared_ptr<IniFile> own = keptPositions();
  IniFile& ini = own ? *own : currentIni();
  try {
    if (own) std::filesystem::create_directories(own->path().parent_path());
    ini.update(procedure, "XPos", std::to_string(window.at.x));
    ini.update(procedure, "YPos", std::to_string(window.at.y));
    ini.update(procedure, "Width", std::to_string(window.at.width));
    ini.update(procedure, "Height", std::to_string(window.at.height));
  } catch (const std::exception&) {
    // A position that cannot be kept is not worth a message: the window opens where
    // the desktop puts it next time.
  }
}

void keepPositionsIn(const std::filesystem::path& path) {
  std::lock_guard lock(positionsMutex);
  positionsFile = path.empty() ? nullptr : std::make_shared<IniFile>(path);
}

std::filesystem::path operatorPositionsFile(std::string_view company, std::string_view login) {
  std::filesystem::path base;
  // A variable that is set but empty counts as unset, and the current directory is the last
  // resort.
  if (const char* ini = std::getenv("VOK_DESKTOP_INI"); ini && *ini)
    base = std::filesystem::path(ini).replace_extension().string() + "-positions";
  else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = std::filesystem::path(xdg) / "vok" / "positions";
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".config" / "vok" / "positions";
  else
    base = std::filesystem::current_path() / "positions";
  return base / safeFileName(company) / (safeFileName(login) + ".ini");
}

}  // namespace vok::ui
