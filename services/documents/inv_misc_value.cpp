#include "services/documents/inv_misc_value.h"

#include "dictionary/tables/inv_misc.h"
#include "platform/base/text_util.h"

std::string GET_INV_MISC_VALUE(std::uint32_t jobNo, std::string_view recordType, std::string_view name) {
  std::string result;
  if (ACCESS_INV_MISC.open() != vok::Level::Benign) return result;
  if (ACCESS_INV_MISC.sendSql("SELECT * FROM inv_misc WHERE JOB_NO = ? AND RECORD_TYPE = ?",
                              {jobNo, vok::clip(recordType)}) == vok::Level::Benign &&
      ACCESS_INV_MISC.nextRow() == vok::Level::Benign) {
    const std::string key = vok::clip(name) + "=";
    const vok::Text<200>* fields[] = {&INV_MISC.DATA1,  &INV_MISC.DATA2,  &INV_MISC.DATA3,  &INV_MISC.DATA4,
                                      &INV_MISC.DATA5,  &INV_MISC.DATA6,  &INV_MISC.DATA7,  &INV_MISC.DATA8,
                                      &INV_MISC.DATA9,  &INV_MISC.DATA10, &INV_MISC.DATA11, &INV_MISC.DATA12,
                                      &INV_MISC.DATA13, &INV_MISC.DATA14, &INV_MISC.DATA15, &INV_MISC.DATA16,
                                      &INV_MISC.DATA17, &INV_MISC.DATA18, &INV_MISC.DATA19, &INV_MISC.DATA20};
    for (const auto* field : fields) {
      const std::string item = field->clip();
      if (item.rfind(key, 0) == 0) result = vok::clip(std::string_view(item).substr(key.size()));
      if (!result.empty()) break;
    }
  }
  ACCESS_INV_MISC.close();
  return result;
}
