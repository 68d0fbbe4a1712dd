/*
 * Works out the storage charge of one week and writes it as charge rows. storageWeek reads the two
 * period ends, storageCharged looks for rows the week already has, and runStorage does the
 * reading, pricing and writing in one runStockWork transaction. The run gathers stock totals, then
 * rates, then writes, and collects missing products and rates on the way so that a single refusal
 * can name them together. runStorage uses the dates as given and does not check that the week has
 * ended, so storageWeek has to accept them first.
 */
#include "warehouse/stock/storage_run.h"

#include <map>
#include <set>
#include <vector>

#include "dictionary/tables/warehouse_charges.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "services/settings/company_row.h"
#include "warehouse/charges/charge_writer.h"

namespace vok::wh {

namespace {

// The lookups, the delete and the written rows share this text: rows of an earlier run are found
// again only while it stays the same.
constexpr const char* kStorage = "Storage Charge";

// "1,234": the count with thousands separators.
std::string withSeparators(std::uint32_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is still to come: 1234567 gets one at i = 1
    // (6 left) and at i = 4 (3 left). Without the test on i, 123456 would start with a comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

Outcome storageWeek(Date today, StorageWeek& week) {
  dict::CONTROL_Record c;
  const table::RowRead read = readCompanyRow(c);
  if (read.failed) return Outcome::refused("Error", "SQL error: attempting to read control record");
  if (!read)
    return Outcome::refused("Error", "Cannot read control record 1. Please close this window and try again.");
  week.weekEnd = c.NEXT_PEND_W;
  week.cutOff = c.AGE_PER1_W;
  // The last day itself is still refused: a week ending on the 14th can be charged from the 15th.
  // The dates are filled in before this test, so the caller can show them with the refusal.
  if (!(today > week.weekEnd))
    return Outcome::refused("Error",
                            "Storage Charges cannot be calculated until the end of period date has passed.");
  return Outcome::ok();
}

bool storageCharged(Date weekEnd, bool& failed) {
  const table::RowRead charged = table::rowExists(
      ACCESS_WAREHOUSE_CHARGES, dict::WAREHOUSE_CHARGES_Record::CHARGE_DATE_KEY, {weekEnd.toSql(), kStorage});
  // The answer counts only when `failed` is false, so callers test that first. Rows of any status
  // make the week charged, open or invoiced.
  failed = charged.failed;
  return charged.found;
}

Outcome runStorage(const StorageWeek& week, bool recalculate, StorageResult* result) {
  const auto gst = readGstRates();
  if (!gst)
    return Outcome::refused("Error", "Cannot read control record 1. Please close this window and try again.");
  int written = 0;
  const Outcome o = runStockWork([&](db::Work& work) -> Outcome {
    written = 0;                  // a deadlock victim runs again from the start
    dict::CONTROL_Record locked;  // held until the transaction ends: one storage run at a time
    // The lock is taken before the look at existing rows; otherwise two runs could both find none
    // and both write the week.
    if (!readCompanyRow(locked, CompanyRowLock::ForUpdate))
      return Outcome::refused("Error", "SQL error: attempting to read control record");
    const std::string weekEnd = week.weekEnd.toSql();
    // Clients already invoiced for the week keep their rows; open rows are replaced.
    std::set<std::string> invoiced;
    bool anyRows = false;
    {
      db::Statement st;
      if (!st.run("SELECT UPPER(CUSTFILE_CODE) AS CLIENT, STATUS FROM warehouse_charges WHERE CHARGE_DATE = "
                  "? AND "
                  "SERVICE_CODE = ?",
                  {weekEnd, kStorage}))
        return Outcome::refused("Error", "SQL error: attempting to read storage charges");
      while (st.fetch()) {
        anyRows = true;
        if (!clip(db::textOf(st, "STATUS").value_or("")).empty())
          invoiced.insert(clip(db::textOf(st, "CLIENT").value_or("")));
      }
    }
    // Asked again under the lock, as rows may have been written since the window put its question.
    if (anyRows && !recalculate)
      return Outcome::refused("Warning", "Storage charges have already been calculated for this week.");
    // Part of the transaction, so a refusal further down also brings the deleted rows back.
    if (anyRows &&
        !work.run("DELETE FROM warehouse_charges WHERE CHARGE_DATE = ? AND SERVICE_CODE = ? AND STATUS = ''",
                  {weekEnd, kStorage}))
      return transactionFailed();

    // Every pallet counts once; loose units count with what was picked after the cut-off.
    db::Statement stock;
    // A pallet counts as 1 whatever it holds. A loose item with 40 units on hand and 15 picked
    // after the cut-off counts as 55; a pick on the cut-off day itself is not added back. Stock
    // emptied on the cut-off day is left out, stock emptied the day after is still in.
    if (!stock.run(
            "SELECT MIN(s.CUSTFILE_CODE) AS SORT_CLIENT, MIN(s.CUSTFILE_CODE) AS CLIENT, p.CHARGE_GROUP, "
            "SUM(CASE WHEN BINARY s.STORAGE_TYPE = 'Pallet' THEN 1 ELSE 0 END) AS PALLETS, "
            "SUM(CASE WHEN BINARY s.STORAGE_TYPE = 'Unit' THEN s.UNITS_ONHAND + COALESCE((SELECT "
            "SUM(k.UNITS) "
            "FROM stock_pick k WHERE k.STOCK_ITEM_ID = s.ID AND k.PICK_DATE > ?), 0) ELSE 0 END) AS UNITS, "
            "MIN(s.PRODUCT_CODE) AS PRODUCT "
            "FROM stock_item s LEFT JOIN product p ON p.PRODUCT_CODE = s.PRODUCT_CODE "
            "WHERE s.IS_READY = 'Y' AND (s.DATE_EXHAUSTED IS NULL OR s.DATE_EXHAUSTED > ?) "
            "AND s.DATE_INTO_WH <= ? "
            "GROUP BY s.CUSTFILE_CODE, p.CHARGE_GROUP, p.ID IS NULL "
            "ORDER BY 1, 3",
            {week.cutOff.toSql(), week.cutOff.toSql(), weekEnd}))
      return Outcome::refused("Error", "SQL error: selecting stock_item records to process.");
    struct Totals {
      std::string client, group;
      bool known;
      std::uint32_t pallets, units;
    };
    std::vector<Totals> totals;
    std::vector<std::string> problems;
    while (stock.fetch()) {
      // `known` keeps a null charge group apart from a blank one, a difference that value_or("")
      // wipes out in `group`.
      Totals t{clip(db::textOf(stock, "CLIENT").value_or("")),
               clip(db::textOf(stock, "CHARGE_GROUP").value_or("")),
               db::textOf(stock, "CHARGE_GROUP").has_value(),
               static_cast<std::uint32_t>(db::integerOf(stock, "PALLETS").value_or(0)),
               static_cast<std::uint32_t>(db::integerOf(stock, "UNITS").value_or(0))};
      // The set was read through UPPER, so the code is raised the same way here. One invoiced row
      // keeps the client out with all its charge groups.
      if (invoiced.contains(upper(t.client))) continue;
      if (!t.known) {
        // The operators know this text; the line after it names the product.
        problems.push_back("SQL error: attempting to read product pallet storage charge");
        problems.push_back("Product code " + clip(db::textOf(stock, "PRODUCT").value_or("")) + " of client " +
                           t.client + " has no product record.");
        continue;
      }
      totals.push_back(std::move(t));
    }
    // The fetch loop also ends when a read breaks off, and charging the totals gathered so far
    // would leave stock out.
    if (stock.failed())
      return Outcome::refused("Error", "SQL error: selecting stock_item records to process.");
    std::map<std::string, BandRates> palletRates, unitRates;
    if (!readBandRatesOfType("Pallet Storage", palletRates))
      return Outcome::refused("Error", "SQL error: attempting to read product pallet storage charge");
    if (!readBandRatesOfType("Unit Storage", unitRates))
      return Outcome::refused("Error", "SQL error: attempting to read product unit storage charge");
    ChargeWriter writer(*gst);
    for (const auto& t : totals) {
      // A total gives at most one row per storage type: 12 pallets and 30 units give two rows, 12
      // pallets and no units just one.
      const struct {
        std::uint32_t count;
        const std::map<std::string, BandRates>& rates;
        const char* type;
        const char* words;
      } kinds[] = {{t.pallets, palletRates, "Pallet Storage", " Pallets - charge group "},
                   {t.units, unitRates, "Unit Storage", " Units - charge group "}};
      for (const auto& k : kinds) {
        // Skipped before the rate is looked up, so a group holding only pallets needs no unit
        // rate.
        if (k.count == 0) continue;
        const auto rate = k.rates.find(groupKey(t.group));
        if (rate == k.rates.end()) {
          // The loop goes on to find the other missing rates; rows added for earlier totals are
          // undone by the refusal below.
          problems.push_back(std::string("Cannot read \"") + k.type + "\" rate record for charge group " +
                             t.group);
          continue;
        }
        if (!problems.empty()) continue;  // nothing is written once the run is known to fail
        if (!writer.add({kStorage, chargeDescription(withSeparators(k.count), k.words, t.group), k.count,
                         bandCharge(rate->second, k.count), t.client, 0, week.weekEnd}))
          return Outcome::refused("Error", "The storage charge of client " + t.client + ", charge group " +
                                               t.group +
                                               " could not be written: " + db::plainReason(writer.error()));
        ++written;
      }
    }
    if (!problems.empty()) {
      std::string text;
      for (const auto& p : problems) text += (text.empty() ? "" : "\n") + p;
      return Outcome::refused("Error", text + "\nNo storage charges were written.");
    }
    return Outcome::ok();
  });
  // The caller's result is set only once the run is done; after a refusal it keeps what it held.
  if (o.done && result) result->rowsWritten = written;
  return o;
}

}  // namespace vok::wh
