/*
 * Holds one process-wide reader behind a mutex and answers nullopt until one is installed.
 */
#include "platform/net/net_settings.h"

#include <mutex>
#include <utility>

namespace vok::net {

namespace {
std::mutex readerMutex;
SettingReader settingReader;
}  // namespace

void setSettingReader(SettingReader reader) {
  std::lock_guard lock(readerMutex);
  settingReader = std::move(reader);
}

std::optional<std::string> readSetting(std::string_view name) {
  SettingReader reader;
  {
    // Only the copying is locked; the reader runs outside, so it may take its time or read another
    // setting itself.
    std::lock_guard lock(readerMutex);
    reader = settingReader;
  }
  if (!reader) return std::nullopt;
  return reader(name);
}

}  // namespace vok::net
