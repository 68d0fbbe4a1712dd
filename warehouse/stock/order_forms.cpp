/*
 * Shared steps of the order forms: testing for completion, stamping a new order and running the
 * form with its warehouse list.
 */
#include "warehouse/stock/order_forms.h"

#include <array>

#include "dictionary/library/glo.h"
#include "dictionary/reads/orders.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/warehouse.h"
#include "platform/base/clock_time.h"
#include "platform/ui/patterns/file_drop.h"

namespace vok::wh {

using namespace vok::dict;

bool orderCompleted(std::uint32_t orderId) {
  ORDERS_Record order;
  // An order that cannot be read counts as not completed.
  return readRow(order, orderId) && !order.COMPLETED_DATE.empty();
}

// Fills the shared ORDERS record only; nothing is saved here.
void stampNewOrder(const char* type) {
  ORDERS.CREATED_DATE = Date::today();
  ORDERS.CREATED_TIME = Time::now();
  ORDERS.CREATED_BY = GLO.LOGIN_ID.view();
  ORDERS.ORDER_TYPE = type;
}

void runOrderForm(ui::RecordForm& form, ui::Control& warehouseDrop, ui::Control& firstField) {
  ui::FileDrop warehouses(warehouseDrop, ACCESS_WAREHOUSE, WAREHOUSE.WH_KEY, "WAREHOUSE_CODE");
  warehouses.attach(form);
  // The drop list and this array are locals, so they last only until `run` returns.
  std::array<table::RelationAccess*, 1> tables{&RELATE_WAREHOUSE};
  form.openTables(tables);
  form.setFirstField(&firstField);
  form.run();
}

}  // namespace vok::wh
