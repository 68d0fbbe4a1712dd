#include "warehouse/stock/stock_item_filter.h"

#include "platform/base/text_util.h"

namespace vok::wh {

void StockItemFilter::appendTo(std::string& where, std::vector<db::Param>& params) const {
  auto add = [&](const char* condition, std::string value) {
    where += condition;
    params.emplace_back(std::move(value));
  };
  if (!clip(batch).empty()) add(" AND STKI.BATCH_NO LIKE ?", clip(batch));
  if (!clip(reference).empty()) add(" AND STKI.REFERENCE LIKE ?", clip(reference));
  if (hazardous == "Y") where += " AND STKI.HAZARD_FLAG LIKE 'Y'";
  if (!expiry.empty()) add(" AND STKI.EXPIRY_DATE <= ?", expiry.toSql());
  if (!inBefore.empty()) add(" AND STKI.DATE_INTO_WH <= ?", inBefore.toSql());
  if (!inAfter.empty()) add(" AND STKI.DATE_INTO_WH >= ?", inAfter.toSql());
}

}  // namespace vok::wh
