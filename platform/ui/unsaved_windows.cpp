/*
 * Keeps one process-wide list of window addresses with their titles, which each call reads or
 * changes under one mutex, and beside it an atomic flag that needs no lock.
 */
#include "platform/ui/unsaved_windows.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace vok::ui {

namespace {

std::mutex unsavedMutex;
std::vector<std::pair<const void*, std::string>>& unsavedHeld() {
  static std::vector<std::pair<const void*, std::string>> windows;
  return windows;
}
std::atomic<bool> closingOver{false};

}  // namespace

void noteUnsaved(const void* window, const std::string& title, bool holds) {
  std::lock_guard lock(unsavedMutex);
  auto& all = unsavedHeld();
  auto at = std::find_if(all.begin(), all.end(), [window](const auto& w) { return w.first == window; });
  if (!holds) {
    if (at != all.end()) all.erase(at);
  } else if (at == all.end()) {
    // A new window goes to the end, while one already listed keeps its place and only takes its
    // present title, so the order stays that in which they began.
    all.emplace_back(window, title);
  } else {
    at->second = title;
  }
}

std::vector<std::string> unsavedWindows() {
  std::lock_guard lock(unsavedMutex);
  std::vector<std::string> titles;
  for (const auto& w : unsavedHeld()) titles.push_back(w.second);
  return titles;
}

void setClosingOverChanges(bool on) { closingOver = on; }

bool closingOverChanges() { return closingOver; }

}  // namespace vok::ui
