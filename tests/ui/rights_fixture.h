#pragma once
// A rights provider for tests: a mask per procedure (all rights otherwise), and a log
// of the rights editor's openings.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/rights.h"

namespace vok::test {

class TestRights : public ui::RightsProvider {
 public:
  TestRights() { ui::setRightsProvider(this); }
  ~TestRights() override { ui::setRightsProvider(nullptr); }
  void set(const std::string& procedure, std::uint32_t mask) {
    std::lock_guard lock(mutex_);
    masks_[procedure] = mask;
  }
  std::uint32_t allowed(std::string_view procedure) override {
    std::lock_guard lock(mutex_);
    auto it = masks_.find(std::string(procedure));
    return it == masks_.end() ? ui::kAllRights : it->second;
  }
  void editRights(std::string_view procedure, std::string_view names) override {
    std::lock_guard lock(mutex_);
    edited.emplace_back(std::string(procedure) + " " + std::string(names));
  }
  std::vector<std::string> edited;

 private:
  std::mutex mutex_;
  std::map<std::string, std::uint32_t> masks_;
};

}  // namespace vok::test
