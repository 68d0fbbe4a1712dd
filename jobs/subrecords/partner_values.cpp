/*
 * Reads a job's partner rows and lays them out as text in two separate steps. Each fetched row is
 * copied out of the thread's `INV_MISC` buffer, which the next row reuses, and the layout works on
 * those copies alone. The layout does not sort, so the sections stand in the order of the query.
 */
#include "jobs/subrecords/partner_values.h"

#include "dictionary/tables/inv_misc.h"
#include "platform/base/text_util.h"

namespace vok::jobs {

namespace {

constexpr const char* kBreak = "\r\n";

// `fields` must keep as many entries as `row.items`, because the loop counts by the latter.
void copyItems(PartnerRow& row) {
  const vok::Text<200>* fields[] = {&INV_MISC.DATA1,  &INV_MISC.DATA2,  &INV_MISC.DATA3,  &INV_MISC.DATA4,
                                    &INV_MISC.DATA5,  &INV_MISC.DATA6,  &INV_MISC.DATA7,  &INV_MISC.DATA8,
                                    &INV_MISC.DATA9,  &INV_MISC.DATA10, &INV_MISC.DATA11, &INV_MISC.DATA12,
                                    &INV_MISC.DATA13, &INV_MISC.DATA14, &INV_MISC.DATA15, &INV_MISC.DATA16,
                                    &INV_MISC.DATA17, &INV_MISC.DATA18, &INV_MISC.DATA19, &INV_MISC.DATA20};
  for (std::size_t i = 0; i < row.items.size(); ++i) row.items[i] = fields[i]->clip();
}

}  // namespace

std::string partnerValuesText(const std::vector<PartnerRow>& rows) {
  std::string text;
  for (const auto& row : rows) {
    const std::string type = clip(row.recordType);
    if (type == "QDEX-SH")
      text = clip(text) + kBreak + kBreak + "Shipper Address details:" + kBreak;
    else if (type == "QDEX-ST")
      text = clip(text) + kBreak + kBreak + "Ship To Address details:" + kBreak;
    // The first item brings no break of its own, as a heading already ends with one. Later items
    // do, and blank ones leave no line: "A", "", "B" give two lines.
    text = clip(text) + clip(row.items[0]);
    for (std::size_t i = 1; i < row.items.size(); ++i)
      if (!clip(row.items[i]).empty()) text += kBreak + clip(row.items[i]);
  }
  if (text.size() > kPartnerTextMost) text.resize(kPartnerTextMost);
  return text;
}

std::optional<std::vector<PartnerRow>> readPartnerRows(std::uint32_t jobNo) {
  if (ACCESS_INV_MISC.sendSql(
          "SELECT * FROM inv_misc WHERE JOB_NO = ? AND RECORD_TYPE LIKE 'QDEX%' ORDER BY RECORD_TYPE",
          {jobNo}) != Level::Benign)
    return std::nullopt;
  std::vector<PartnerRow> rows;
  while (ACCESS_INV_MISC.nextRow() == Level::Benign) {
    PartnerRow row;
    row.recordType = INV_MISC.RECORD_TYPE.clip();
    copyItems(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vok::jobs
