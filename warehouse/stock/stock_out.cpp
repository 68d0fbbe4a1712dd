/*
 * Both entry points share one check: checkStockOut runs it without a lock as a preview,
 * completeStockOut runs it inside its transaction, where the order row is locked before the line
 * rows. The GST rates are read before that work starts. Then the charges are written, the picks
 * are dated and the order gets its completed date, in that order, and a step that fails ends the
 * work by returning its outcome.
 */
#include "warehouse/stock/stock_out.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "warehouse/charges/charge_writer.h"
#include "warehouse/stock/order_charges.h"

namespace vok::wh {

namespace {

// Passes an order that exists, has no completed date and whose ordered less picked quantities sum
// to 0. Lines of 10 and 4 ordered with 10 and 3 picked leave 1, so the order is refused; an order
// without lines sums to 0 and passes.
Outcome checkOrder(std::uint32_t orderId, bool lock, db::DbError& error) {
  db::Statement order;
  if (!order.run(std::string("SELECT COMPLETED_DATE FROM orders WHERE ID = ?") + (lock ? " FOR UPDATE" : ""),
                 {orderId}) ||
      !order.fetch()) {
    error = order.error();
    // No row and no database failure means the order is gone, which is a refusal and not an error.
    return order.failed() ? transactionFailed() : Outcome::refused("Warning", "The order no longer exists.");
  }
  if (db::textOf(order, "COMPLETED_DATE").has_value())
    return Outcome::refused(
        "Information",
        "This order has already been completed. You must have pressed this button by mistake.");
  order.closeCursor();
  db::Statement lines;
  if (!lines.run(
          std::string(
              "SELECT COALESCE(SUM(CAST(PICK_TYPE_ORDERED AS SIGNED) - PICK_TYPE_PICKED), 0) AS OPEN_UNITS "
              "FROM orders_out WHERE ORDER_ID = ?"),
          {orderId}) ||
      !lines.fetch()) {
    error = lines.error();
    return transactionFailed();
  }
  if (db::integerOf(lines, "OPEN_UNITS").value_or(0) != 0)
    return Outcome::refused("Warning",
                            "Quantity ordered is not equal to quantity picked. Records must be fixed before "
                            "completing the order.");
  return Outcome::ok();
}

}  // namespace

Outcome checkStockOut(std::uint32_t orderId) {
  db::DbError error;
  return checkOrder(orderId, false, error);
}

Outcome completeStockOut(std::uint32_t orderId, Date today) {
  // Read first, so an unreadable control record refuses the completion before any row is locked.
  const auto gst = readGstRates();
  if (!gst)
    return Outcome::refused("Error", "Cannot read control record 1. Please close this window and try again.");
  return runStockWork([&](db::Work& work) -> Outcome {
    db::DbError error;
    // The order, then its lines, held until the completion is committed: a pick made
    // meanwhile waits, and sees the order completed.
    if (Outcome checked = checkOrder(orderId, true, error); !checked)
      return error.failed() ? stockStepFailed(work) : checked;
    db::Statement hold;
    if (!work.read(hold, "SELECT ID FROM orders_out WHERE ORDER_ID = ? FOR UPDATE", {orderId}))
      return transactionFailed();
    // The IDs are not needed; the loop just reads the result to its end.
    while (hold.fetch()) {
    }
    if (Outcome checked = checkOrder(orderId, false, error); !checked)
      return error.failed() ? stockStepFailed(work) : checked;
    // Pallets and loose units picked, per charge group.
    const OrderChargeSource source{
        "SELECT p.CHARGE_GROUP, "
        "SUM(CASE WHEN BINARY l.PICK_TYPE = 'Pallet' THEN l.PICK_TYPE_PICKED ELSE 0 END) AS PALLETS, "
        "SUM(CASE WHEN BINARY l.PICK_TYPE = 'Unit' THEN l.PICK_TYPE_PICKED ELSE 0 END) AS UNITS "
        "FROM orders_out l JOIN product p ON p.PRODUCT_CODE = l.PRODUCT_CODE WHERE l.ORDER_ID = ? "
        "GROUP BY p.CHARGE_GROUP ORDER BY p.CHARGE_GROUP",
        "Out", "SQL error: attempting to read orders_out to build QU in CREATE_ORDER_CHARGES routine"};
    if (Outcome charged = writeOrderCharges(orderId, today, *gst, source); !charged) return charged;
    long long completed = 0;
    // The order is dated only where no date is stored, and exactly one row must change. A count of
    // 0 is a failure like a failed statement, so charges are not kept for an order this call did
    // not complete.
    if (!work.run("UPDATE stock_pick p JOIN orders_out l ON l.ID = p.ORDER_OUT_ID SET p.PICK_DATE = ? "
                  "WHERE l.ORDER_ID = ?",
                  {today.toSql(), orderId}) ||
        !work.run("UPDATE orders SET COMPLETED_DATE = ? WHERE ID = ? AND COMPLETED_DATE IS NULL",
                  {today.toSql(), orderId}, &completed) ||
        completed != 1)
      return transactionFailed();
    return Outcome::ok();
  });
}

}  // namespace vok::wh
