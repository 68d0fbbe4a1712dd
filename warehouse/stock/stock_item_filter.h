#pragma once
// The stock-item criteria that picking and stock on hand both offer: hazardous stock
// only, batch and reference (the operator's LIKE patterns: % and _ match as typed), the
// expiry date and the dates into the warehouse. Its conditions are bound parameters.
#include <string>
#include <vector>

#include "dictionary/reads/stock_item.h"
#include "platform/base/date.h"
#include "platform/table/row_query.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::wh {

struct StockItemFilter {
  std::string hazardous;  // "Y": hazardous stock only
  std::string batch, reference;
  Date expiry, inBefore, inAfter;

  // `where` and the conditions of the criteria that are set.
  table::Where<dict::STOCK_ITEM_Record> narrow(table::Where<dict::STOCK_ITEM_Record> where) const;
  void clear() { *this = StockItemFilter(); }
};

// The criteria's entries from the batch on (the hazard check box stands where each
// window puts it), then "&Get Records" and the button that clears the selection.
struct StockItemFilterButtons {
  ui::Control& getRecords;
  ui::Control& clear;
};
StockItemFilterButtons declareStockItemFilter(ui::Window& w, StockItemFilter& filter,
                                              const std::string& expiryPrompt);

// The columns a list of stock items opens with: warehouse, location, product, units
// received and on hand.
void addStockItemColumns(ui::SqlList& rows);

}  // namespace vok::wh
