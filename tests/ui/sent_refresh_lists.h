#pragma once
// A record of the refresh lists sent while it lives, as the other desktop copies would
// get them.
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/refresh_notifier.h"

namespace vok::test {

class SentRefreshLists {
 public:
  SentRefreshLists() {
    ThisNetRefresh.setRelay([this](const std::string& tables) {
      std::lock_guard lock(mutex_);
      lists_.push_back(tables);
    });
  }
  ~SentRefreshLists() { ThisNetRefresh.setRelay({}); }
  SentRefreshLists(const SentRefreshLists&) = delete;
  SentRefreshLists& operator=(const SentRefreshLists&) = delete;
  std::vector<std::string> lists() const {
    std::lock_guard lock(mutex_);
    return lists_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lists_;
};

}  // namespace vok::test
