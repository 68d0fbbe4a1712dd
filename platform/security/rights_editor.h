#pragma once
// The rights editor's back end (ds_SetAccess): for one procedure, its right names and
// every operator's mask; the window shows a grid of operators by rights and saves the
// ticks back. Administrators only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/security/kit_status.h"
#include "platform/security/session_store.h"

namespace vok::security {

struct RightsEditorRow {
  std::uint32_t operatorId = 0;
  std::string login;
  std::string name;
  bool admin = false;  // holds every right whatever the mask says
  std::uint32_t mask = 0;
};

struct RightsEditorModel {
  std::string procedure;
  std::vector<std::string> rightNames;  // 32 names, empty ones included
  std::vector<RightsEditorRow> rows;    // every operator, in login order
};

// Records `rightNames` for `procedure` and loads the grid; status NotAllowed for a
// caller who is not an administrator (the model is then empty).
KitStatus loadRightsEditor(LoginHandle handle, std::string_view procedure, std::string_view rightNames,
                           RightsEditorModel& model);

// Writes every row's mask in one transaction.
KitStatus saveRightsEditor(LoginHandle handle, const RightsEditorModel& model);

}  // namespace vok::security
