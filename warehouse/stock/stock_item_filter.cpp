/*
 * Binds a shared set of stock-item criteria to a window's entries and turns the filled-in ones
 * into conditions on a query. The entries write straight into the caller's StockItemFilter, which
 * must therefore outlive the window. When the caller wants a search, narrow reads that filter and
 * returns the caller's condition with more joined on.
 */
#include "warehouse/stock/stock_item_filter.h"

#include "dictionary/tables/stock_item.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/standard_list.h"

namespace vok::wh {

// Criteria left blank add nothing, so an empty filter returns `where` unchanged. Conditions are
// joined with "and", so they can only narrow: batch "A%" with expiry 30 June keeps items whose
// batch starts with A and that expire on or before that day. The date limits include the day
// entered.
table::Where<dict::STOCK_ITEM_Record> StockItemFilter::narrow(
    table::Where<dict::STOCK_ITEM_Record> where) const {
  using STKI = dict::STOCK_ITEM_Record;
  if (!clip(batch).empty()) where = where && table::like(&STKI::BATCH_NO, clip(batch));
  if (!clip(reference).empty()) where = where && table::like(&STKI::REFERENCE, clip(reference));
  if (hazardous == "Y") where = where && table::like(&STKI::HAZARD_FLAG, "Y");
  if (!expiry.empty()) where = where && table::le(&STKI::EXPIRY_DATE, expiry);
  if (!inBefore.empty()) where = where && table::le(&STKI::DATE_INTO_WH, inBefore);
  if (!inAfter.empty()) where = where && table::ge(&STKI::DATE_INTO_WH, inAfter);
  return where;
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
  // The clear button comes as a pointer and is dereferenced here, so the selection bar above must
  // be declared with one.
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
