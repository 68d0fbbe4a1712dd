/*
 * Moves units between stock items and stock-out lines by adding or deleting picks. Both operations
 * run as one unit of work through `runStockWork`: they lock the order line first and the stock
 * item after it, check the locked values, and only then write. The pick row, the item's units on
 * hand and the line's picked totals change together, which keeps them in agreement. Keep the same
 * lock order in new code, since taking the item first could deadlock with these two.
 */
#include "warehouse/stock/picking.h"

#include <algorithm>

#include "dictionary/reads/stock_pick.h"
#include "platform/base/clock_time.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::wh {

namespace {

// `ordered` and `picked` count in the line's pick type, pallets for a "Pallet" line and units
// otherwise, while `unitsPicked` is in units for both.
struct Line {
  std::uint32_t id = 0;
  std::string product, pickType, client, clientsClient, deliveryPoint, warehouse;
  std::uint32_t ordered = 0, picked = 0, unitsPicked = 0;
  bool completed = false;
};

// The line and its order, the line held FOR UPDATE.
bool lockLine(std::uint32_t lineId, Line& line, db::DbError& error) {
  db::Statement st;
  // FOR UPDATE covers both joined tables, so the order row is held too and its completion date
  // cannot change before the work ends.
  if (!st.run("SELECT l.ID, l.PRODUCT_CODE, l.PICK_TYPE, l.PICK_TYPE_ORDERED, l.PICK_TYPE_PICKED, "
              "l.UNITS_PICKED, "
              "o.CUSTFILE_CODE, o.CUST_CLIENT_CODE, o.CUST_CLIENT_CLIENT_CODE, o.WAREHOUSE_CODE, "
              "o.COMPLETED_DATE "
              "FROM orders_out l JOIN orders o ON o.ID = l.ORDER_ID WHERE l.ID = ? FOR UPDATE",
              {lineId}) ||
      !st.fetch()) {
    // False also means that no row was found; callers tell the two apart by `error.failed()`.
    error = st.error();
    return false;
  }
  auto text = [&](const char* column) { return clip(db::textOf(st, column).value_or("")); };
  line.id = lineId;
  line.product = text("PRODUCT_CODE");
  line.pickType = text("PICK_TYPE");
  line.ordered = static_cast<std::uint32_t>(db::integerOf(st, "PICK_TYPE_ORDERED").value_or(0));
  line.picked = static_cast<std::uint32_t>(db::integerOf(st, "PICK_TYPE_PICKED").value_or(0));
  line.unitsPicked = static_cast<std::uint32_t>(db::integerOf(st, "UNITS_PICKED").value_or(0));
  line.client = text("CUSTFILE_CODE");
  line.clientsClient = text("CUST_CLIENT_CODE");
  line.deliveryPoint = text("CUST_CLIENT_CLIENT_CODE");
  line.warehouse = text("WAREHOUSE_CODE");
  line.completed = db::textOf(st, "COMPLETED_DATE").has_value();
  return true;
}

struct Item {
  std::string product, client, clientsClient, deliveryPoint, warehouse, status;
  std::uint32_t onHand = 0;
  bool ready = false, exhausted = false;
};

// Locks the item so that the units on hand checked here are still the ones the later update
// changes. It returns false for a missing row as `lockLine` does.
bool lockItem(std::uint32_t itemId, Item& item, db::DbError& error) {
  db::Statement st;
  if (!st.run(
          "SELECT PRODUCT_CODE, CUSTFILE_CODE, CUST_CLIENT_CODE, CUST_CLIENT_CLIENT_CODE, WAREHOUSE_CODE, "
          "STATUS_CODE, UNITS_ONHAND, IS_READY, DATE_EXHAUSTED FROM stock_item WHERE ID = ? FOR UPDATE",
          {itemId}) ||
      !st.fetch()) {
    error = st.error();
    return false;
  }
  auto text = [&](const char* column) { return clip(db::textOf(st, column).value_or("")); };
  item.product = text("PRODUCT_CODE");
  item.client = text("CUSTFILE_CODE");
  item.clientsClient = text("CUST_CLIENT_CODE");
  item.deliveryPoint = text("CUST_CLIENT_CLIENT_CODE");
  item.warehouse = text("WAREHOUSE_CODE");
  item.status = text("STATUS_CODE");
  item.onHand = static_cast<std::uint32_t>(db::integerOf(st, "UNITS_ONHAND").value_or(0));
  item.ready = text("IS_READY") == "Y";
  item.exhausted = db::textOf(st, "DATE_EXHAUSTED").has_value();
  return true;
}

// Codes are compared without regard to case.
bool sameCode(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Stock the line may take: the order's warehouse, client and product, and not earmarked
// for another client's client or delivery point.
bool offeredTo(const Item& item, const Line& line) {
  return sameCode(item.product, line.product) && sameCode(item.warehouse, line.warehouse) &&
         sameCode(item.client, line.client) &&
         (item.clientsClient.empty() || sameCode(item.clientsClient, line.clientsClient)) &&
         (item.deliveryPoint.empty() || sameCode(item.deliveryPoint, line.deliveryPoint));
}

Outcome warn(std::string text) { return Outcome::refused("Warning", std::move(text)); }

}  // namespace

// A "Pallet" line is offered everything on hand, because its ordered count is in pallets and
// cannot cap units. Other lines get the smaller of what is still to pick and what is on hand:
// ordered 10, picked 4 and 8 on hand offers 6. Testing for a fulfilled line first also keeps the
// unsigned subtraction from wrapping.
PickOffer pickOffer(const std::string& pickType, std::uint32_t ordered, std::uint32_t pickedSoFar,
                    std::uint32_t onHand) {
  if (ordered <= pickedSoFar) return {};
  if (clip(pickType) == "Pallet") return {onHand, onHand};
  const std::uint32_t maximum = std::min(ordered - pickedSoFar, onHand);
  return {maximum, maximum};
}

// Refuses zero units before any work starts, then checks everything else under the locks. The
// offer is worked out again from the locked rows, so a pick made by someone else in the meantime
// lowers it or ends in a refusal.
Outcome pickStock(std::uint32_t lineId, std::uint32_t stockItemId, std::uint32_t units, Date today,
                  const std::string& loginId) {
  if (units == 0) return warn("No Items picked from this stock");
  return runStockWork([&](db::Work& work) -> Outcome {
    Line line;
    Item item;
    db::DbError error;
    if (!lockLine(lineId, line, error))
      return error.failed() ? stockStepFailed(work) : warn("The order line no longer exists.");
    if (line.completed) return warn("This order has already been completed.");
    if (!lockItem(stockItemId, item, error))
      return error.failed() ? stockStepFailed(work) : warn("There is no such stock item.");
    if (!item.ready || item.exhausted || item.onHand == 0 || !offeredTo(item, line))
      return warn("This stock cannot be picked for this order line.");
    const bool pallet = line.pickType == "Pallet";
    const PickOffer offer = pickOffer(line.pickType, line.ordered, line.picked, item.onHand);
    if (offer.maximum == 0) return Outcome::refused("Information", "This product line has been fulfilled.");
    if (units > offer.maximum)
      return warn("Quantity picked is more than maximum allowed. Will reset to maximum amount allowed.");
    if (pallet && units != offer.maximum)
      return warn(
          "When picking a Pallet ALL units available on the pallet must be picked. Will reset to "
          "quantity on pallet.");
    // The pick keeps the item's status as it is now, and its PICK_DATE starts as NULL, which is
    // what lets `deletePick` remove it later.
    work.run(
        "INSERT INTO stock_pick (ORDER_OUT_ID, STOCK_ITEM_ID, UNITS, STATUS_CODE, PICK_DATE, "
        "CREATED_DATE, CREATED_TIME, CREATED_BY) VALUES (?, ?, ?, ?, NULL, ?, ?, ?)",
        {lineId, stockItemId, units, item.status, today.toSql(), Time::now().toSql(), loginId});
    // MySQL assigns from left to right, so DATE_EXHAUSTED must come first, while UNITS_ONHAND
    // still has its old value. Picking 8 of 8 compares 8 = 8, sets the date and then leaves 0; in
    // the other order it would compare 0 = 8 and leave the date NULL.
    work.run(
        "UPDATE stock_item SET DATE_EXHAUSTED = IF(UNITS_ONHAND = ?, ?, NULL), "
        "UNITS_ONHAND = UNITS_ONHAND - ? WHERE ID = ?",
        {units, today.toSql(), units, stockItemId});
    // A pallet of 40 units adds 40 to UNITS_PICKED but 1 to PICK_TYPE_PICKED, as the invariant on
    // picked quantities expects.
    work.run(
        "UPDATE orders_out SET UNITS_PICKED = UNITS_PICKED + ?, PICK_TYPE_PICKED = PICK_TYPE_PICKED + ? "
        "WHERE ID = ?",
        {units, pallet ? 1u : units, lineId});
    return Outcome::ok();
  });
}

// Undoes `pickStock`: the units go back to the item, the line's totals go down and the pick row is
// deleted last.
Outcome deletePick(std::uint32_t pickId) {
  return runStockWork([&](db::Work& work) -> Outcome {
    dict::STOCK_PICK_Record found;
    // This first read only finds the line, so that the line can be locked before the pick.
    const auto read = dict::readRow(found, pickId);
    if (read.failed) return stockStepFailed(work);
    if (!read) return warn("This pick no longer exists.");
    const std::uint32_t lineId = found.ORDER_OUT_ID;
    Line line;
    db::DbError error;
    if (!lockLine(lineId, line, error)) return error.failed() ? stockStepFailed(work) : transactionFailed();
    db::Statement pick;
    // Read again under lock, because the pick may have been deleted or sent while this work waited
    // for the line.
    if (!work.read(pick,
                   "SELECT STOCK_ITEM_ID, UNITS, PICK_DATE FROM stock_pick WHERE ID = ? AND ORDER_OUT_ID = ? "
                   "FOR UPDATE",
                   {pickId, lineId}))
      return transactionFailed();
    if (!pick.fetch()) return pick.failed() ? stockStepFailed(work) : warn("This pick no longer exists.");
    const auto itemId = static_cast<std::uint32_t>(db::integerOf(pick, "STOCK_ITEM_ID").value_or(0));
    const auto units = static_cast<std::uint32_t>(db::integerOf(pick, "UNITS").value_or(0));
    if (db::textOf(pick, "PICK_DATE").has_value())
      return warn("Goods have already been picked and sent. Record cannot be deleted.");
    pick.closeCursor();
    const std::string notPutBack = "SQL error updating stock back into warehouse. Try again.";
    Item item;
    if (!lockItem(itemId, item, error)) {
      // A database failure is recorded on the work with this message; an item that is simply
      // missing gets the same words from the return below.
      if (error.failed()) (void)work.step(false, "Warning", notPutBack);
      return warn(notPutBack);
    }
    const std::uint32_t pallets = line.pickType == "Pallet" ? 1 : units;
    // The totals must cover what is taken off, or the subtractions below would go under zero; a
    // mismatch stops the work before anything is written.
    if (line.unitsPicked < units || line.picked < pallets) return transactionFailed();
    auto& c = work.connection();
    // Units are coming back, so the item is no longer exhausted and its date is cleared.
    if (!work.step(
            c.execute(
                "UPDATE stock_item SET UNITS_ONHAND = UNITS_ONHAND + ?, DATE_EXHAUSTED = NULL WHERE ID = ?",
                {units, itemId}),
            "Warning", notPutBack))
      return warn(notPutBack);
    work.run(
        "UPDATE orders_out SET UNITS_PICKED = UNITS_PICKED - ?, PICK_TYPE_PICKED = PICK_TYPE_PICKED - ? "
        "WHERE ID = ?",
        {units, pallets, lineId});
    (void)work.step(table::deleteWhere(table::eq(&dict::STOCK_PICK_Record::ID, pickId)));
    return Outcome::ok();
  });
}

}  // namespace vok::wh
