/*
 * Hands out statement numbers and keeps each client's summary row, using the company row as the
 * queue for everyone who takes a number. A number can be taken alone and its totals written later,
 * or both can be done in one transaction together with marking the warehouse charges. In either
 * case a client that already has a summary row keeps its number, and a new number is written to
 * the company row and the summary row in the same transaction. Writing totals later takes no
 * company lock and relies on client and number still matching.
 */
#include "accounts/invoicing/statement_number.h"

#include "accounts/invoicing/bound_list.h"
#include "dictionary/reads/stmsum.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/company_row.h"

namespace vok::invoicing {

std::optional<std::uint32_t> takeStatementNumber(const std::string& client) {
  db::Work tx;
  if (!tx.ok()) return std::nullopt;
  // The company row first: every taker queues here, so the summary look-up below sees
  // the rows committed by whoever went before.
  dict::CONTROL_Record company;
  if (!readCompanyRow(company, CompanyRowLock::ForUpdate)) return std::nullopt;
  const long long last = company.LAST_STMNT;
  dict::STMSUM_Record summary;
  // The read has three results: failed, found and not found. Failure is tested first, because a
  // read error taken for a missing row would give the client a second number.
  const table::RowRead kept = dict::readRow(summary, client);
  if (kept.failed) return std::nullopt;
  if (kept) {
    (void)tx.refuse("Statement number", "The client has one already.");
    (void)tx.finish();  // nothing written
    return static_cast<std::uint32_t>(summary.STMNT_NO);
  }
  db::Statement st;
  // The counter holds the last number given out: with 1041 stored, 1042 goes into both the company
  // row and the new summary row.
  const auto next = static_cast<std::uint32_t>(last + 1);
  if (!st.run("UPDATE control SET LAST_STMNT = ? WHERE REC_NO = 1", {static_cast<long long>(next)}))
    return std::nullopt;
  if (!st.run("INSERT INTO stmsum (CLIENT_CODE, STMNT_NO) VALUES (?, ?)",
              {client, static_cast<long long>(next)}))
    return std::nullopt;
  // The number is returned only once the commit has succeeded; before that, a document could carry
  // a number that another client receives later.
  if (!tx.finish()) return std::nullopt;
  return next;
}

namespace {

// Nine values rounded to two decimals, in the order of kTotalsColumns and of the UPDATE in
// recordDocument. They are bound by position, so a change of order in one place puts amounts into
// the wrong columns without an error.
std::vector<db::Param> totalsParams(const SummaryTotals& t) {
  auto m = [](const Decimal& d) { return db::Param(d.rescaled(2).toString()); };
  return {m(t.amount),    m(t.gstCharges), m(t.gstCredits), m(t.adminCharge), m(t.fuelCharge),
          m(t.transport), m(t.warehouse),  m(t.ccCharge),   m(t.toll)};
}

constexpr const char* kTotalsColumns =
    "STMNT_AMT, GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, TRANSPORT_TOTAL, WAREHOUSE_TOTAL, "
    "CC_CHARGE, TOLL_CHARGE";

}  // namespace

// Every statement of a recorded document is prepared once per thread: a run records
// hundreds of documents, each in the same few statements.
std::optional<std::uint32_t> recordDocument(const std::string& client, const SummaryTotals& totals,
                                            const std::vector<std::uint32_t>& warehouseCharges) {
  // All steps share this transaction, and every failure returns before finish(), so number, totals
  // and charge marks are stored together or not at all.
  db::Work tx;
  if (!tx.ok()) return std::nullopt;
  // The company row first (every taker queues there), with the client's summary row.
  db::Statement& lock = db::threadStatement(
      "SELECT C.LAST_STMNT, S.STMNT_NO FROM control C LEFT JOIN stmsum S ON S.CLIENT_CODE = ? "
      "WHERE C.REC_NO = 1 FOR UPDATE");
  // The left join gives one row even for a client without a summary; its STMNT_NO is then null,
  // and kept stays empty. No row at all means the company row is missing, which counts as a
  // refusal.
  if (!lock.execute({client}) || !lock.fetch()) return std::nullopt;
  const long long last = db::integerOf(lock, "LAST_STMNT").value_or(0);
  const std::optional<long long> kept = db::integerOf(lock, "STMNT_NO");
  // The statement object stays with the thread for reuse, so its cursor is closed as soon as both
  // values are copied out.
  lock.closeCursor();
  std::vector<db::Param> params = totalsParams(totals);
  std::uint32_t number = 0;
  // An existing row keeps its number. Its totals are overwritten and its payments and credits set
  // to 0. The client code is added last, for the WHERE clause.
  if (kept) {
    number = static_cast<std::uint32_t>(*kept);
    params.emplace_back(client);
    if (!db::threadStatement("UPDATE stmsum SET STMNT_AMT = ?, GST_CHARGES = ?, GST_CREDITS = ?, "
                             "ADMIN_CHARGE = ?, FUEL_CHARGE = ?, TRANSPORT_TOTAL = ?, WAREHOUSE_TOTAL = ?, "
                             "CC_CHARGE = ?, TOLL_CHARGE = ?, PAYMENTS_RECEIVED = 0, CREDIT_NOTES = 0, "
                             "CREDIT_JOURNALS = 0 WHERE CLIENT_CODE = ?")
             .execute(params))
      return std::nullopt;
  } else {
    number = static_cast<std::uint32_t>(last + 1);
    if (!db::threadStatement("UPDATE control SET LAST_STMNT = ? WHERE REC_NO = 1")
             .execute({static_cast<long long>(number)}))
      return std::nullopt;
    // Client and then number follow the nine totals, matching the last two columns of the INSERT
    // and making up its eleven placeholders.
    params.emplace_back(client);
    params.emplace_back(static_cast<long long>(number));
    if (!db::threadStatement(std::string("INSERT INTO stmsum (") + kTotalsColumns +
                             ", CLIENT_CODE, STMNT_NO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
             .execute(params))
      return std::nullopt;
  }
  // Marks the charges in slices of at most kLongestBoundList ids. If that limit were 100, 250
  // charges would go as 100, 100 and 50; an empty list skips the loop.
  for (std::size_t at = 0; at < warehouseCharges.size(); at += kLongestBoundList) {
    std::vector<db::Param> ids;
    const std::string list =
        boundList(warehouseCharges, at, std::min(kLongestBoundList, warehouseCharges.size() - at), ids);
    if (!db::threadStatement("UPDATE warehouse_charges SET STATUS = 'X' WHERE ID IN (" + list + ")")
             .execute(ids))
      return std::nullopt;
  }
  if (!tx.finish()) return std::nullopt;
  return number;
}

// Matches on client and number together, so a summary row that has since been given another number
// is not overwritten.
bool writeSummaryTotals(const std::string& client, std::uint32_t number, const SummaryTotals& t) {
  db::Statement st;
  auto m = [](const Decimal& d) { return d.rescaled(2).toString(); };
  if (!st.run(
          "UPDATE stmsum SET STMNT_AMT = ?, GST_CHARGES = ?, GST_CREDITS = ?, ADMIN_CHARGE = ?, "
          "FUEL_CHARGE = ?, TRANSPORT_TOTAL = ?, WAREHOUSE_TOTAL = ?, PAYMENTS_RECEIVED = 0, "
          "CREDIT_NOTES = 0, CREDIT_JOURNALS = 0, CC_CHARGE = ?, TOLL_CHARGE = ? "
          "WHERE CLIENT_CODE = ? AND STMNT_NO = ?",
          {m(t.amount), m(t.gstCharges), m(t.gstCredits), m(t.adminCharge), m(t.fuelCharge), m(t.transport),
           m(t.warehouse), m(t.ccCharge), m(t.toll), client, static_cast<long long>(number)}))
    return false;
  if (st.rowsAffected() > 0) return true;
  // The server counts changed rows only: a row written with the same totals counts 0.
  using S = dict::STMSUM_Record;
  // Separates the two reasons for a count of 0: the row is there with the same values, which is
  // success, or it is gone, which is false.
  return table::Rows<S>()
      .where(table::eq(&S::CLIENT_CODE, client) && table::eq(&S::STMNT_NO, number))
      .exists()
      .found;
}

}  // namespace vok::invoicing
