#include "warehouse/stock/stock_item_filter.h"

#include "dictionary/tables/stock_item.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/standard_list.h"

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

StockItemFilterButtons declareStockItemFilter(ui::Window& w, StockItemFilter& filter,
                                              const std::string& expiryPrompt) {
  using ui::Binding;
  ui::CriteriaFields(w).entries(
      {{"SELECT_BATCH:Prompt", "Batch No.", "SELECT_BATCH", Binding::local(filter.batch, 20), "@s20"},
       {"SELECT_REFERENCE:Prompt", "Reference", "SELECT_REFERENCE", Binding::local(filter.reference, 20),
        "@s20"},
       {"SELECT_EXPIRY:Prompt", expiryPrompt, "SELECT_EXPIRY", Binding::local(filter.expiry), "@d6b"},
       {"SELECT_IN_BEFORE:Prompt", "In Warehouse before", "SELECT_IN_BEFORE", Binding::local(filter.inBefore),
        "@d6b"},
       {"SELECT_IN_AFTER:Prompt", "In Warehouse after", "SELECT_IN_AFTER", Binding::local(filter.inAfter),
        "@d6b"}});
  const ui::SelectionBar bar = ui::declareSelectionBar(w, {.clearTip = "clear selection parameters"});
  return {bar.getRecords, *bar.clear};
}

void addStockItemColumns(ui::SqlList& rows) {
  rows.addColumn("WH", rows.addSelectField(&dict::STOCK_ITEM_Record::WAREHOUSE_CODE), "@s4", 24);
  rows.addColumn(
      "Location",
      rows.addSelectField(&dict::STOCK_ITEM_Record::LOCATION_CODE, dict::STOCK_ITEM_Record::LOCATION_KEY),
      "@s9", 40);
  rows.addColumn("Product", rows.addSelectField(&dict::STOCK_ITEM_Record::PRODUCT_CODE), "@s20", 70);
  rows.addColumn("Units In", rows.addSelectField(&dict::STOCK_ITEM_Record::UNITS_RECV), "@n7", 30, 'R');
  rows.addColumn("On Hand", rows.addSelectField(&dict::STOCK_ITEM_Record::UNITS_ONHAND), "@n7", 30, 'R');
}

}  // namespace vok::wh
