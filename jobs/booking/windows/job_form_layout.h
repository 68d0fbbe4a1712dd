#pragma once
// The controls of the standard job form, declared in the groups of the window, with the
// handles the form's logic needs.
#include <string>

#include "platform/base/dec_field.h"
#include "platform/ui/window.h"

namespace vok::booking {

struct JobFormLayout {
  ui::Control *clientCode = nullptr, *jobDate = nullptr, *reference = nullptr, *jobCharge = nullptr;
  ui::Control *quote = nullptr, *checkChannel = nullptr, *containers = nullptr, *dimensions = nullptr;
  ui::Control *movePickup = nullptr, *ok = nullptr, *cancel = nullptr;
  ui::Control *legList = nullptr, *legAdd = nullptr, *legEdit = nullptr, *legDelete = nullptr;
  ui::Control *driverList = nullptr, *driverAdd = nullptr, *driverEdit = nullptr, *driverDelete = nullptr;

  void build(ui::Window& w, Dec<7, 2>& exFuel, Dec<9, 2>& clientChg, std::string& status, std::string& puCode,
             std::string& delCode);
};

}  // namespace vok::booking
