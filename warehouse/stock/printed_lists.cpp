// The printed lists of an order and the current stock report.
#include "platform/ui/message_window.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;

void PrintPickList(std::uint32_t) { ui::message("The pick list is not available yet.", "Information"); }
void PrintShippingList(std::uint32_t) {
  ui::message("The shipping list is not available yet.", "Information");
}
void PrintPutawayList(std::uint32_t) {
  ui::message("The put away list is not available yet.", "Information");
}
void PrintCurrentStockReport() {
  ui::message("The current stock report is not available yet.", "Information");
}
