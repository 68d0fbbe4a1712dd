#include "accounts/invoicing/statement_number.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace vok::invoicing {

std::optional<std::uint32_t> takeStatementNumber(const std::string& client) {
  db::Transaction tx;
  if (!tx.ok()) return std::nullopt;
  db::Statement st;
  // The company row first: every taker queues here, so the summary look-up below sees
  // the rows committed by whoever went before.
  if (!st.run("SELECT LAST_STMNT FROM control WHERE REC_NO = 1 FOR UPDATE") || !st.fetch())
    return std::nullopt;
  const long long last = st.integer(1).value_or(0);
  st.closeCursor();
  if (!st.run("SELECT STMNT_NO FROM stmsum WHERE CLIENT_CODE = ?", {client})) return std::nullopt;
  if (st.fetch()) {
    auto kept = static_cast<std::uint32_t>(st.integer(1).value_or(0));
    st.closeCursor();
    tx.rollback();  // nothing written
    return kept;
  }
  st.closeCursor();
  const auto next = static_cast<std::uint32_t>(last + 1);
  if (!st.run("UPDATE control SET LAST_STMNT = ? WHERE REC_NO = 1", {static_cast<long long>(next)}))
    return std::nullopt;
  if (!st.run("INSERT INTO stmsum (CLIENT_CODE, STMNT_NO) VALUES (?, ?)",
              {client, static_cast<long long>(next)}))
    return std::nullopt;
  if (!tx.commit()) return std::nullopt;
  return next;
}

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
  db::Statement check;
  return check.run("SELECT 1 FROM stmsum WHERE CLIENT_CODE = ? AND STMNT_NO = ?",
                   {client, static_cast<long long>(number)}) &&
         check.fetch();
}

}  // namespace vok::invoicing
