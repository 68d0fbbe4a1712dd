/*
 * Looks up one row by job and record type, then scans its twenty data fields in order for the
 * name.
 */
#include "services/documents/inv_misc_value.h"

#include "dictionary/reads/inv_misc.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

std::string GET_INV_MISC_VALUE(std::uint32_t jobNo, std::string_view recordType, std::string_view name) {
  using Misc = vok::dict::INV_MISC_Record;
  std::string result;
  Misc row;
  if (vok::table::Rows<Misc>()
          .where(vok::table::eq(&Misc::JOB_NO, jobNo) &&
                 vok::table::eq(&Misc::RECORD_TYPE, vok::clip(recordType)))
          .first(row)) {
    // The equals sign is part of the key, so "SIZ" does not match an item "SIZE=10". The
    // comparison respects case.
    const std::string key = vok::clip(name) + "=";
    const vok::Text<200>* fields[] = {&row.DATA1,  &row.DATA2,  &row.DATA3,  &row.DATA4,  &row.DATA5,
                                      &row.DATA6,  &row.DATA7,  &row.DATA8,  &row.DATA9,  &row.DATA10,
                                      &row.DATA11, &row.DATA12, &row.DATA13, &row.DATA14, &row.DATA15,
                                      &row.DATA16, &row.DATA17, &row.DATA18, &row.DATA19, &row.DATA20};
    for (const auto* field : fields) {
      const std::string item = field->clip();
      // An item with nothing after its equals sign leaves the result empty, so the scan goes on to
      // a later item of the same name.
      if (item.rfind(key, 0) == 0) result = vok::clip(std::string_view(item).substr(key.size()));
      if (!result.empty()) break;
    }
  }
  return result;
}
