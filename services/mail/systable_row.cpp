#include "services/mail/systable_row.h"

#include "dictionary/tables/systable.h"

namespace vok::mail {

SettingRow readSettingRow(std::string_view name) {
  SettingRow row;
  if (ACCESS_SYSTABLE.open() != Level::Benign) return row;
  SYSTABLE.VARIABLENAME = name;
  if (ACCESS_SYSTABLE.fetch(vok::dict::SYSTABLE_Record::VARIABLENAMEKEY) == Level::Benign) {
    row.state = RowState::Found;
    row.value = std::string(SYSTABLE.VARIABLEVALUE.view());
  } else if (ACCESS_SYSTABLE.errorCode() == vok::table::errcode::NoRecord) {
    row.state = RowState::Missing;
  }
  ACCESS_SYSTABLE.close();
  return row;
}

void addSettingRow(std::string_view name, std::string_view value) {
  if (ACCESS_SYSTABLE.open() != Level::Benign) return;
  SYSTABLE.VARIABLENAME = name;
  SYSTABLE.VARIABLEVALUE = value;
  // A refused write has shown the error object's message; the row stays missing and
  // the setting reads as missing next time.
  (void)ACCESS_SYSTABLE.add();
  ACCESS_SYSTABLE.close();
}

}  // namespace vok::mail
