/*
 * Checks the stored stock, picks and charges against a fixed table of SQL rules and reports what
 * breaks them. Each query selects just the rows that violate its rule, so an empty result means
 * the rule holds. `warehouseInvariantFaults` runs the rules in table order and turns each returned
 * row into one text, led by the rule's name. It only reads, so running it changes no stock or
 * charges.
 */
#include "warehouse/stock/invariants.h"

#include "platform/db/statement.h"

namespace vok::wh {

namespace {

struct Rule {
  const char* name;
  const char* sql;  // rows that break the rule, each described by its columns
};

// Sums over picks go through COALESCE because the LEFT JOIN gives NULL for a row without picks,
// and a comparison with NULL would hide that row. For the first rule, 10 received with picks of 4
// and 3 must leave 3 on hand, so 4 on hand is returned. The handling charge rule takes the group
// from the text after ' - charge group ' in DESCR, the wording `writeOrderCharges` passes on, so
// the two must change together.
constexpr Rule kRules[] = {
    {"stock item on hand is not received less its picks",
     "SELECT s.ID, s.UNITS_RECV, s.UNITS_ONHAND, COALESCE(SUM(p.UNITS), 0) FROM stock_item s "
     "LEFT JOIN stock_pick p ON p.STOCK_ITEM_ID = s.ID GROUP BY s.ID, s.UNITS_RECV, s.UNITS_ONHAND "
     "HAVING s.UNITS_ONHAND <> CAST(s.UNITS_RECV AS SIGNED) - COALESCE(SUM(p.UNITS), 0) "
     "OR s.UNITS_ONHAND > s.UNITS_RECV"},
    {"ready stock item exhausted while units remain, or empty without being exhausted",
     "SELECT ID, UNITS_ONHAND, DATE_EXHAUSTED FROM stock_item WHERE IS_READY = 'Y' AND "
     "((UNITS_ONHAND = 0 AND UNITS_RECV > 0 AND DATE_EXHAUSTED IS NULL) OR (UNITS_ONHAND > 0 AND "
     "DATE_EXHAUSTED IS NOT "
     "NULL))"},
    {"stock-out line picked quantities differ from its picks",
     "SELECT l.ID, l.UNITS_PICKED, l.PICK_TYPE_PICKED, COALESCE(SUM(p.UNITS), 0), COUNT(p.ID) FROM "
     "orders_out l "
     "LEFT JOIN stock_pick p ON p.ORDER_OUT_ID = l.ID GROUP BY l.ID, l.UNITS_PICKED, l.PICK_TYPE_PICKED, "
     "l.PICK_TYPE "
     "HAVING l.UNITS_PICKED <> COALESCE(SUM(p.UNITS), 0) OR l.PICK_TYPE_PICKED <> "
     "(CASE WHEN BINARY l.PICK_TYPE = 'Pallet' THEN COUNT(p.ID) ELSE COALESCE(SUM(p.UNITS), 0) END)"},
    {"stock-out line picked more than it ordered",
     "SELECT ID, PICK_TYPE_ORDERED, PICK_TYPE_PICKED FROM orders_out WHERE PICK_TYPE_PICKED > "
     "PICK_TYPE_ORDERED"},
    {"stock-in order ready state differs from its completion",
     "SELECT o.ID, s.ID, s.IS_READY, o.COMPLETED_DATE FROM orders o JOIN orders_in i ON i.ORDER_ID = o.ID "
     "JOIN stock_item s ON s.ORDER_IN_ID = i.ID WHERE (o.COMPLETED_DATE IS NULL) = (s.IS_READY = 'Y')"},
    {"handling charge repeated for one order, service and charge group",
     "SELECT ORDER_ID, SERVICE_CODE, SUBSTRING_INDEX(DESCR, ' - charge group ', -1), COUNT(*) "
     "FROM warehouse_charges WHERE SERVICE_CODE IN ('Pallet In', 'Unit In', 'Pallet Out', 'Unit Out') "
     "GROUP BY ORDER_ID, SERVICE_CODE, SUBSTRING_INDEX(DESCR, ' - charge group ', -1) HAVING COUNT(*) > 1"},
    {"handling charge of an order that is not completed",
     "SELECT w.ID, w.ORDER_ID FROM warehouse_charges w LEFT JOIN orders o ON o.ID = w.ORDER_ID "
     "WHERE w.SERVICE_CODE IN ('Pallet In', 'Unit In', 'Pallet Out', 'Unit Out') AND o.COMPLETED_DATE IS "
     "NULL"},
    {"storage charged twice for one client, week and charge group",
     "SELECT CUSTFILE_CODE, CHARGE_DATE, SUBSTRING_INDEX(DESCR, ' - charge group ', -1), "
     "SUBSTRING_INDEX(SUBSTRING_INDEX(DESCR, ' - charge group ', 1), ' ', -1), COUNT(*) FROM "
     "warehouse_charges "
     "WHERE SERVICE_CODE = 'Storage Charge' GROUP BY CUSTFILE_CODE, CHARGE_DATE, "
     "SUBSTRING_INDEX(DESCR, ' - charge group ', -1), "
     "SUBSTRING_INDEX(SUBSTRING_INDEX(DESCR, ' - charge group ', 1), ' ', -1) HAVING COUNT(*) > 1"},
    {"client and product: received is not on hand plus picked",
     "SELECT s.CUSTFILE_CODE, s.PRODUCT_CODE, SUM(s.UNITS_RECV), SUM(s.UNITS_ONHAND), "
     "COALESCE(SUM(k.UNITS), 0) FROM stock_item s LEFT JOIN (SELECT STOCK_ITEM_ID, SUM(UNITS) AS UNITS "
     "FROM stock_pick GROUP BY STOCK_ITEM_ID) k ON k.STOCK_ITEM_ID = s.ID GROUP BY s.CUSTFILE_CODE, "
     "s.PRODUCT_CODE "
     "HAVING SUM(s.UNITS_RECV) <> SUM(s.UNITS_ONHAND) + COALESCE(SUM(k.UNITS), 0)"},
};

}  // namespace

std::vector<std::string> warehouseInvariantFaults() {
  std::vector<std::string> faults;
  for (const Rule& rule : kRules) {
    db::Statement st;
    // A query that fails becomes a fault of its own and the loop goes on, so a check that could
    // not run is not taken for a rule that holds.
    if (!st.run(rule.sql)) {
      faults.push_back(std::string(rule.name) + ": the check failed: " + st.error().message);
      continue;
    }
    while (st.fetch()) {
      std::string row;
      // Columns count from 1 and NULL is spelled out: item 5 with 10 received, 4 on hand and 7
      // picked reads "5, 10, 4, 7" after the rule's name.
      for (int c = 1; c <= st.columnCount(); ++c) row += (c > 1 ? ", " : "") + st.text(c).value_or("NULL");
      faults.push_back(std::string(rule.name) + ": " + row);
    }
  }
  return faults;
}

}  // namespace vok::wh
