/*
 * Holds the installed rights provider, with a fallback that allows everything, and builds the name
 * lists that rights are declared with.
 */
#include "platform/ui/rights.h"

#include <atomic>

#include "platform/ui/message_window.h"

namespace vok::ui {

namespace {

class AllRights final : public RightsProvider {
 public:
  std::uint32_t allowed(std::string_view) override { return kAllRights; }
  void editRights(std::string_view, std::string_view) override {}
};

// Not owned: the provider must outlive its use here.
std::atomic<RightsProvider*> installedRights{nullptr};

}  // namespace

void setRightsProvider(RightsProvider* provider) { installedRights.store(provider); }

RightsProvider& rightsProvider() {
  static AllRights all;
  RightsProvider* p = installedRights.load();
  return p ? *p : all;
}

void RightsProvider::refuse(std::string_view) {
  message("You do not have the rights to use this window.", "AccessRestricted", Icon::Exclamation);
}

void showAccessRestricted(std::string_view procedure) { rightsProvider().refuse(procedure); }

std::string rightNameList(std::initializer_list<std::string_view> names) {
  std::string out;
  int n = 0;
  for (auto name : names) {
    if (n++) out += '|';
    out += name;
  }
  // Pads to 32 fields: four names give 3 bars between them and 28 here, 31 in all.
  for (; n < 32; ++n) out += '|';
  return out;
}

}  // namespace vok::ui
