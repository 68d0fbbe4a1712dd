/*
 * Takes a stock-in order from its product lines to stock that can be picked. Stock items are made
 * from the lines, dated as received, and turned ready when the order is committed. The order row
 * is the common lock: each writing operation holds it first and then reads COMPLETED_DATE, whose
 * presence means finalised and stops the work. The commit comes last, because it accepts only
 * records that have a date and a location and whose units add up to what the lines say was
 * received.
 */
#include "warehouse/stock/stock_in.h"

#include <map>
#include <optional>

#include "dictionary/reads/orders_in.h"
#include "dictionary/reads/stock_item.h"
#include "dictionary/tables/stock_item.h"
#include "platform/base/clock_time.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "warehouse/charges/charge_writer.h"
#include "warehouse/stock/order_charges.h"

namespace vok::wh {

namespace {

// The order of a stock-in line, held for the caller's transaction: false when it is gone.
bool lockOrderOfLine(std::uint32_t lineId, std::uint32_t& orderId, bool& finalised, db::DbError& error) {
  // FOR UPDATE on the join holds the order and the line until the caller's transaction ends, so
  // put-away work and a commit of the same order wait for each other.
  db::Statement st;
  if (!st.run(
          "SELECT o.ID, o.COMPLETED_DATE FROM orders o JOIN orders_in i ON i.ORDER_ID = o.ID WHERE i.ID = ? "
          "FOR UPDATE",
          {lineId}) ||
      !st.fetch()) {
    // Lets the caller tell the two reasons for false apart: a failed read leaves a failed error
    // here, a line that is gone does not.
    error = st.error();
    return false;
  }
  orderId = static_cast<std::uint32_t>(db::integerOf(st, "ID").value_or(0));
  finalised = db::textOf(st, "COMPLETED_DATE").has_value();
  return true;
}

}  // namespace

// The number of records follows from the line. With 3 pallets of 40 and 5 loose units, it makes
// three "Pallet" records of 40 and, when the units share one location, one "Unit" record of 5.
// Otherwise there are five "Unit" records of 1. Both ways the records hold 125 units, the total
// the commit later compares with the line.
Outcome createPutAway(std::uint32_t lineId, Date today, const std::string& loginId) {
  return runStockWork([&](db::Work& work) -> Outcome {
    std::uint32_t orderId = 0;
    bool finalised = false;
    db::DbError error;
    if (!lockOrderOfLine(lineId, orderId, finalised, error))
      return error.failed() ? stockStepFailed(work)
                            : Outcome::refused("Warning", "The product line no longer exists.");
    if (finalised) return Outcome::refused("Warning", "Records already finalised.");
    // Asked after the lock is held: a second click waits for the first to finish and then finds
    // its records.
    const table::RowRead made =
        table::rowExists(ACCESS_STOCK_ITEM, dict::STOCK_ITEM_Record::ORDER_IN_KEY, {lineId});
    // A failed look-up must not pass for "no records", or the line could get a second set.
    if (!work.step(!made.failed)) return transactionFailed();
    if (made.found) return Outcome::refused("Warning", "Records already created.");
    db::Statement line;
    if (!work.read(line,
                   "SELECT i.PRODUCT_CODE, i.PALLET_QTY, i.PLTS_RECV, i.UNITS_RECV, i.UNITS_IN_ONE_LOCATION, "
                   "i.REFERENCE, i.BATCH_NO, i.DATE_INTO_WH, i.EXPIRY_DATE, i.HAZARD_FLAG, o.CUSTFILE_CODE, "
                   "o.CUST_CLIENT_CODE, o.CUST_CLIENT_CLIENT_CODE, o.WAREHOUSE_CODE "
                   "FROM orders_in i JOIN orders o ON o.ID = i.ORDER_ID WHERE i.ID = ?",
                   {lineId}) ||
        !line.fetch())
      return transactionFailed();
    // A NULL column reads as empty text here, and as 0 for the counts below, so an unfilled line
    // makes no records instead of failing.
    auto text = [&](const char* column) { return clip(db::textOf(line, column).value_or("")); };
    const long long palletQty = db::integerOf(line, "PALLET_QTY").value_or(0);
    const long long pallets = db::integerOf(line, "PLTS_RECV").value_or(0);
    const long long units = db::integerOf(line, "UNITS_RECV").value_or(0);
    const bool oneLocation = text("UNITS_IN_ONE_LOCATION") == "Y";
    // The 14 values shared by the line's records, in the order of the first 14 columns of the
    // insert below; a change to one list needs the same change in the other. Unset dates go
    // through textOrNull because checkOrder looks for records whose date is NULL.
    std::vector<db::Param> common = {lineId,
                                     text("PRODUCT_CODE"),
                                     text("CUSTFILE_CODE"),
                                     text("CUST_CLIENT_CODE"),
                                     text("CUST_CLIENT_CLIENT_CODE"),
                                     text("WAREHOUSE_CODE"),
                                     text("REFERENCE"),
                                     text("BATCH_NO"),
                                     db::Param::textOrNull(text("DATE_INTO_WH")),
                                     db::Param::textOrNull(text("EXPIRY_DATE")),
                                     text("HAZARD_FLAG"),
                                     today.toSql(),
                                     Time::now().toSql(),
                                     loginId};
    db::Statement insert;
    // Prepared once and executed per record. IS_READY starts blank, which keeps the stock out of
    // the pick list until the commit, and LOCATION_CODE starts blank, which makes the commit
    // refuse the order until a location is given.
    if (!insert.prepare(
            "INSERT INTO stock_item (ORDER_IN_ID, PRODUCT_CODE, CUSTFILE_CODE, CUST_CLIENT_CODE, "
            "CUST_CLIENT_CLIENT_CODE, WAREHOUSE_CODE, REFERENCE, BATCH_NO, DATE_INTO_WH, EXPIRY_DATE, "
            "HAZARD_FLAG, CREATED_DATE, CREATED_TIME, CREATED_BY, STORAGE_TYPE, UNITS_RECV, "
            "UNITS_ONHAND, STATUS_CODE, IS_READY, LOCATION_CODE, MARKS) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Available', '', '', '')"))
      return stockStepFailed(work);
    // Works on a copy of the common values and adds the last three: the type, then the same count
    // as units received and units on hand, since nothing has been picked yet.
    auto add = [&](const char* type, long long count) {
      auto params = common;
      params.emplace_back(type);
      params.emplace_back(count);
      params.emplace_back(count);
      return work.step(insert.execute(params));
    };
    // A pallet count of 0 or less makes no pallet records, and a negative quantity per pallet is
    // taken as 0.
    for (long long i = 0; i < pallets; ++i)
      if (!add("Pallet", palletQty < 0 ? 0 : palletQty)) return transactionFailed();
    if (units >= 1) {
      if (oneLocation) {
        if (!add("Unit", units)) return transactionFailed();
      } else {
        for (long long i = 0; i < units; ++i)
          if (!add("Unit", 1)) return transactionFailed();
      }
    }
    return Outcome::ok();
  });
}

// The order stays locked from the finalised test to the delete, so a commit cannot turn the
// records into ready stock in between.
Outcome deletePutAway(std::uint32_t lineId) {
  return runStockWork([&](db::Work& work) -> Outcome {
    std::uint32_t orderId = 0;
    bool finalised = false;
    db::DbError error;
    if (!lockOrderOfLine(lineId, orderId, finalised, error)) return transactionFailed();
    if (finalised) return Outcome::refused("Warning", "Records already finalised.");
    if (!work.step(table::deleteWhere(table::eq(&dict::STOCK_ITEM_Record::ORDER_IN_ID, lineId))))
      return transactionFailed();
    return Outcome::ok();
  });
}

// Reports through its notes and not through an Outcome. Lines that already have a date produce a
// note and stay as they are; the others are dated together with their records in the same work.
std::vector<std::string> markReceived(std::uint32_t orderId, Date today) {
  std::vector<std::string> notes;
  // A work that fails leaves the dates unset; the list shows them as they are.
  (void)db::runWork([&](db::Work& work) {
    notes.clear();  // a deadlock victim runs again from the start
    {
      db::Statement order;
      // Locks the order before its lines, the same order of locks as in the commit. The inner
      // block ends this statement before the lines are read.
      if (!work.read(order, "SELECT COMPLETED_DATE FROM orders WHERE ID = ? FOR UPDATE", {orderId}) ||
          !order.fetch())
        return;
      if (db::textOf(order, "COMPLETED_DATE").has_value()) {
        notes = {"This stock is already finalised."};
        return;
      }
    }
    db::Statement lines;
    if (!work.read(
            lines,
            "SELECT ID, PRODUCT_CODE, DATE_INTO_WH FROM orders_in WHERE ORDER_ID = ? ORDER BY ID FOR UPDATE",
            {orderId}))
      return;
    // Ids are collected first and updated later, so the updates start only when the result of the
    // line query has been read to its end.
    std::vector<std::uint32_t> toMark;
    while (lines.fetch()) {
      if (db::textOf(lines, "DATE_INTO_WH").has_value())
        notes.push_back("Date already entered for product " +
                        clip(db::textOf(lines, "PRODUCT_CODE").value_or("")) +
                        ". To change it \"Edit\" the record.");
      else
        toMark.push_back(static_cast<std::uint32_t>(db::integerOf(lines, "ID").value_or(0)));
    }
    using Line = dict::ORDERS_IN_Record;
    using Item = dict::STOCK_ITEM_Record;
    // The line and its put-away records get the same date, or, when a step fails, the work ends
    // before the next one.
    for (std::uint32_t id : toMark)
      if (!work.step(
              table::updateWhere({table::set(&Line::DATE_INTO_WH, today)}, table::eq(&Line::ID, id))) ||
          !work.step(table::updateWhere({table::set(&Item::DATE_INTO_WH, today)},
                                        table::eq(&Item::ORDER_IN_ID, id))))
        return;
  });
  return notes;
}

namespace {

// The checks of the commit, on the order as it stands now.
Outcome checkOrder(std::uint32_t orderId) {
  // One statement fetches three figures, so the order id is bound four times. The discrepancy is
  // expected minus recorded units: a line of 3 pallets of 40 and 5 loose units expects 125, and
  // records holding 120 give 5; records holding too much give a negative figure. COALESCE makes a
  // sum over no rows 0, so lines without records show up as their full quantity.
  db::Statement st;
  if (!st.run(
          "SELECT "
          "(SELECT COUNT(*) FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID "
          " WHERE i.ORDER_ID = ? AND s.DATE_INTO_WH IS NULL) AS NO_DATE, "
          "(SELECT COUNT(*) FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID "
          " WHERE i.ORDER_ID = ? AND TRIM(s.LOCATION_CODE) = '') AS NO_LOCATION, "
          "(SELECT COALESCE(SUM(CAST(PLTS_RECV AS SIGNED) * PALLET_QTY + UNITS_RECV), 0) FROM orders_in "
          " WHERE ORDER_ID = ?) - "
          "(SELECT COALESCE(SUM(s.UNITS_RECV), 0) FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID "
          " WHERE i.ORDER_ID = ?) AS DISCREPANCY",
          {orderId, orderId, orderId, orderId}) ||
      !st.fetch())
    return Outcome::refused("Error", "SQL error: attempting to read orders_in table.");
  const long long noDate = db::integerOf(st, "NO_DATE").value_or(0);
  const long long noLocation = db::integerOf(st, "NO_LOCATION").value_or(0);
  const long long discrepancy = db::integerOf(st, "DISCREPANCY").value_or(0);
  // The first failing check is the one reported: dates, then locations, then units.
  if (noDate != 0)
    return Outcome::refused(
        "Error", "There are " + std::to_string(noDate) + " records with no \"Date Into Warehouse\".");
  if (noLocation != 0)
    return Outcome::refused(
        "Error", "There are " + std::to_string(noLocation) + " records with no \"Warehouse Location\".");
  if (discrepancy != 0)
    return Outcome::refused("Error",
                            "There is a unit unit discrepancy of " + std::to_string(discrepancy) + ".");
  return Outcome::ok();
}

// Null when the order is gone; else whether it is finalised.
std::optional<bool> finalisedNow(std::uint32_t orderId, bool lock, db::DbError& error) {
  // Without the lock it serves the check made before the question; with it, the commit keeps the
  // order from being finalised by someone else meanwhile.
  db::Statement st;
  const std::string sql =
      std::string("SELECT COMPLETED_DATE FROM orders WHERE ID = ?") + (lock ? " FOR UPDATE" : "");
  if (!st.run(sql, {orderId}) || !st.fetch()) {
    error = st.error();
    return std::nullopt;
  }
  return db::textOf(st, "COMPLETED_DATE").has_value();
}

}  // namespace

// Holds no lock, so its answer may be outdated by the time the operator confirms. commitStockIn
// repeats the same checks under the lock.
Outcome checkStockIn(std::uint32_t orderId) {
  db::DbError error;
  const auto finalised = finalisedNow(orderId, false, error);
  if (!finalised) return Outcome::refused("Warning", "The order no longer exists.");
  if (*finalised) return Outcome::refused("Warning", "This stock is already finalised.");
  return checkOrder(orderId);
}

// The order of steps matters: lock the order, hold its records, check them, make them ready, write
// the charges, and set the completion date last.
Outcome commitStockIn(std::uint32_t orderId, Date today) {
  // Read before the transaction starts, so a missing control record is refused without a row being
  // locked.
  const auto gst = readGstRates();
  if (!gst)
    return Outcome::refused("Error", "Cannot read control record 1. Please close this window and try again.");
  return runStockWork([&](db::Work& work) -> Outcome {
    db::DbError error;
    const auto finalised = finalisedNow(orderId, true, error);
    if (!finalised)
      return error.failed() ? stockStepFailed(work)
                            : Outcome::refused("Warning", "The order no longer exists.");
    if (*finalised) return Outcome::refused("Warning", "This stock is already finalised.");
    // The lines and their records, held while the order is checked and charged.
    db::Statement hold;
    if (!work.read(
            hold,
            "SELECT s.ID FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID WHERE i.ORDER_ID = ? "
            "FOR UPDATE",
            {orderId}))
      return transactionFailed();
    // The rows are wanted for their locks and not for their values; the result is read to its end
    // before the next statement runs.
    while (hold.fetch()) {
    }
    // Nothing has been written yet at this point, so a refusal leaves the order as it was.
    if (Outcome checked = checkOrder(orderId); !checked) return checked;
    // From here the stock meets the pick list's condition on IS_READY, once the transaction is
    // committed.
    if (!work.run("UPDATE stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID SET s.IS_READY = 'Y' "
                  "WHERE i.ORDER_ID = ?",
                  {orderId}))
      return transactionFailed();
    // Pallets and loose units received, per charge group (products found by their code).
    const OrderChargeSource source{
        "SELECT p.CHARGE_GROUP, SUM(i.PLTS_RECV) AS PALLETS, SUM(i.UNITS_RECV) AS UNITS FROM orders_in i "
        "JOIN product p ON p.PRODUCT_CODE = i.PRODUCT_CODE WHERE i.ORDER_ID = ? "
        "GROUP BY p.CHARGE_GROUP ORDER BY p.CHARGE_GROUP",
        "In", "SQL error: attempting to read orders_in to build QU in CREATE_ORDER_CHARGES routine"};
    if (Outcome charged = writeOrderCharges(orderId, today, *gst, source); !charged) return charged;
    long long finalisedRows = 0;
    // The condition on NULL together with the count of exactly one row makes finalising a single
    // event: an order already dated gives 0 rows and the whole work fails.
    if (!work.run("UPDATE orders SET COMPLETED_DATE = ? WHERE ID = ? AND COMPLETED_DATE IS NULL",
                  {today.toSql(), orderId}, &finalisedRows) ||
        finalisedRows != 1)
      return transactionFailed();
    return Outcome::ok();
  });
}

}  // namespace vok::wh
