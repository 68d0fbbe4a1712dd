#pragma once
// A `SYSTABLE` setting row read by its name key, telling a missing row from an empty
// value: `EMAIL_SETUP` adds each missing row with a value of its own choosing, which the
// read-or-create of GET_SYSTABLE_VALUE cannot express.
#include <optional>
#include <string>
#include <string_view>

namespace vok::mail {

enum class RowState { Found, Missing, Failed };

struct SettingRow {
  RowState state = RowState::Failed;
  std::string value;  // as stored, when found
};

SettingRow readSettingRow(std::string_view name);
// Adds the row; a row that another program added meanwhile is left as it is.
void addSettingRow(std::string_view name, std::string_view value);

}  // namespace vok::mail
