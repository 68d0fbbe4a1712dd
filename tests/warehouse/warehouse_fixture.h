/*
 * Arranges and reads the test database in plain SQL on the calling thread's connection, so a test
 * can set up rows and check results apart from the windows and stock code. Seeding the masters
 * first empties the tables, so it must come before any order, line or extra master row. An order's
 * id is then handed to its lines, and a line's id leads to its put-away records. Query results
 * come back as text, failures included, so one string comparison covers both the value and the
 * error.
 */
#pragma once
// Rows the warehouse tests start from: the company's GST and weekly period dates, charge
// groups with their band rates, products, a warehouse with locations, and stock-in and
// stock-out orders, written with plain SQL; and the invariant check every test ends with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"
#include "warehouse/stock/invariants.h"

namespace vok::test::wh {

// A fatal assertion leaves only this function: after a failed statement the test is marked failed,
// but the caller carries on with its next line.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << c.lastError().describe() << "\n" << sql;
}

// Read this straight after the insert: MySQL keeps the value per connection, so inserts by other
// sessions do not disturb it. A failed read gives 0.
inline std::uint32_t lastId() {
  db::Statement st;
  if (!st.run("SELECT LAST_INSERT_ID()") || !st.fetch()) return 0;
  return static_cast<std::uint32_t>(st.integer(1).value_or(0));
}

// The rows of a query, each as its columns joined by '|'.
inline std::vector<std::string> rows(const std::string& sql, const std::vector<db::Param>& params = {}) {
  std::vector<std::string> out;
  db::Statement st;
  // A failed query becomes a single row holding its message, so the caller's comparison fails and
  // prints the reason.
  if (!st.run(sql, params)) return {"<failed: " + st.error().message + ">"};
  while (st.fetch()) {
    std::string row;
    // Columns count from 1, and a NULL turns into the word NULL: the values 5 and NULL read
    // "5|NULL".
    for (int c = 1; c <= st.columnCount(); ++c) row += (c > 1 ? "|" : "") + clip(st.text(c).value_or("NULL"));
    out.push_back(row);
  }
  return out;
}

inline std::string one(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto r = rows(sql, params);
  return r.empty() ? "<none>" : r.front();
}

inline void expectInvariants() {
  const auto faults = vok::wh::warehouseInvariantFaults();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Dictionary names, turned into SQL names when the tables are emptied; a table missing from this
// list is not emptied here.
constexpr const char* kWarehouseTables[] = {
    "ORDERS",   "ORDERS_IN",   "ORDERS_OUT",         "STOCK_ITEM", "STOCK_PICK",         "WAREHOUSE_CHARGES",
    "PRODUCT",  "PRODUCT_CG",  "PRODUCT_SERV",       "WAREHOUSE",  "WAREHOUSE_LOCATION", "CONTROL",
    "CUSTFILE", "CUST_CLIENT", "CUST_CLIENT_CLIENT", "CARRIER",    "WAREHOUSE_SERV",     "WAREHOUSE_RATES"};

// Empty tables and the company: GST 10% from 2000, the week ending 7 December 2026
// (previous period end 30 November).
inline void seedCompany() {
  for (const char* t : kWarehouseTables) {
    const auto* meta = dict::registry().find(t);
    ASSERT_NE(meta, nullptr) << t;
    // DELETE does not restart InnoDB's auto-increment counter, so tests use the ids their inserts
    // return instead of assuming 1.
    exec(std::string("DELETE FROM `") + meta->sqlName + "`");
  }
  exec(
      "INSERT INTO control (REC_NO, GST_PERCENT1, GST_START_DATE1, NEXT_PEND_W, AGE_PER1_W) "
      "VALUES (1, 10.00, '2000-07-01', '2026-12-07', '2026-11-30')");
}

// Each rate goes with the break after it, and the fourth has none. Rates are passed as text, so
// 0.05 reaches the database without binary rounding.
inline void rate(const std::string& group, const std::string& type, const char* r1, int b1,
                 const char* r2 = "0", int b2 = 0, const char* r3 = "0", int b3 = 0, const char* r4 = "0") {
  exec(
      "INSERT INTO product_serv (CHARGE_GROUP, CHARGE_TYPE, RATE_1, BREAK_1, RATE_2, BREAK_2, RATE_3, "
      "BREAK_3, "
      "RATE_4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {group, type, r1, b1, r2, b2, r3, b3, r4});
}

inline void product(const std::string& code, const std::string& client, const std::string& group,
                    int palletQty) {
  exec(
      "INSERT INTO product (PRODUCT_CODE, CUSTFILE_CODE, CHARGE_GROUP, PALLET_QTY, ENABLE_FLAG) "
      "VALUES (?, ?, ?, ?, 'Y')",
      {code, client, group, palletQty});
}

// Groups BULK (pallets 5.00 a week, in 2.00, out 3.00) and LOOSE (units 0.10 a week up to
// 100 then 0.05, in 0.20, out 0.30); products P1, P2 (BULK) and U1 (LOOSE) of client
// ACME; warehouse MEL with locations A011..A013.
inline void seedMasters() {
  // Must run first, because it deletes whatever the tables hold.
  seedCompany();
  exec("INSERT INTO custfile (CLIENT_CODE, NAME, WAREHOUSE_CLIENT) VALUES ('ACME', 'ACME PTY LTD', 'Y')");
  exec("INSERT INTO product_cg (CHARGE_GROUP) VALUES ('BULK'), ('LOOSE')");
  // A break of 1000000 lies far above the quantities used here, so a single band covers them all.
  rate("BULK", "Pallet Storage", "5.00", 1000000);
  rate("BULK", "Pallet In", "2.00", 1000000);
  rate("BULK", "Pallet Out", "3.00", 1000000);
  rate("LOOSE", "Unit Storage", "0.10", 100, "0.05", 1000000);
  rate("LOOSE", "Unit In", "0.20", 1000000);
  rate("LOOSE", "Unit Out", "0.30", 1000000);
  product("P1", "ACME", "BULK", 40);
  product("P2", "ACME", "BULK", 20);
  product("U1", "ACME", "LOOSE", 0);
  exec(
      "INSERT INTO warehouse (WAREHOUSE_CODE, WAREHOUSE_NAME, ENABLE_FLAG) VALUES ('MEL', 'MELBOURNE', 'Y')");
  // The location code is X, Y and Z joined: A, 01 and 1 give A011.
  exec(
      "INSERT INTO warehouse_location (WAREHOUSE_CODE, X, Y, Z, LOCATION_CODE, ENABLE_FLAG) VALUES "
      "('MEL', 'A', '01', '1', 'A011', 'Y'), ('MEL', 'A', '01', '2', 'A012', 'Y'), "
      "('MEL', 'A', '01', '3', 'A013', 'Y')");
}

inline std::uint32_t order(const std::string& type, const std::string& client = "ACME",
                           const std::string& orderDate = "2026-12-01") {
  exec("INSERT INTO orders (WAREHOUSE_CODE, ORDER_TYPE, CUSTFILE_CODE, ORDER_DATE) VALUES ('MEL', ?, ?, ?)",
       {type, client, orderDate});
  return lastId();
}

// Stores the line alone; its put-away records come from createPutAway, which the test calls with
// the returned id.
inline std::uint32_t lineIn(std::uint32_t orderId, const std::string& product, int pallets, int palletQty,
                            int units, const char* oneLocation = "Y") {
  exec(
      "INSERT INTO orders_in (ORDER_ID, PRODUCT_CODE, PLTS_RECV, PALLET_QTY, UNITS_RECV, "
      "UNITS_IN_ONE_LOCATION) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {orderId, product, pallets, palletQty, units, oneLocation});
  return lastId();
}

// The ordered figure counts pick types, not units: 2 with "Pallet" asks for two pallets.
inline std::uint32_t lineOut(std::uint32_t orderId, const std::string& product, const std::string& pickType,
                             int ordered) {
  exec("INSERT INTO orders_out (ORDER_ID, PRODUCT_CODE, PICK_TYPE, PICK_TYPE_ORDERED) VALUES (?, ?, ?, ?)",
       {orderId, product, pickType, ordered});
  return lastId();
}

// Every put-away record of an order placed in location `location`.
inline void placeAll(std::uint32_t orderId, const std::string& location) {
  // Put-away records carry only the line's id, so the join finds those of the whole order. Call it
  // after createPutAway: with no records it changes nothing and still succeeds.
  exec(
      "UPDATE stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID SET s.LOCATION_CODE = ? WHERE i.ORDER_ID "
      "= ?",
      {location, orderId});
}

// Ordered by id, so index 0 is the record inserted first. If the query fails, its message is no
// number and std::stoul throws.
inline std::vector<std::uint32_t> itemsOf(std::uint32_t lineId) {
  std::vector<std::uint32_t> ids;
  for (const auto& r : rows("SELECT ID FROM stock_item WHERE ORDER_IN_ID = ? ORDER BY ID", {lineId}))
    ids.push_back(static_cast<std::uint32_t>(std::stoul(r)));
  return ids;
}

}  // namespace vok::test::wh
