#include "accounts/invoicing/invoice_billing.h"

#include "platform/base/decimal.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "services/settings/period_dates.h"

namespace vok::invoicing {

namespace {

constexpr std::size_t kJobsPerStatement = 500;  // bound values per UPDATE ... IN (...)

std::string noSummary(const std::string& client) {
  return "Statement summary record for account " + client +
         " could not be created. You must rerun this invoice again.";
}
std::string noStatement(const std::string& client) {
  return "Statement record for account " + client +
         " could not be created. You must rerun this invoice again.";
}

}  // namespace

BillingResult markClientBilled(const BillingRequest& req) {
  BillingResult out;
  const std::string failed = req.summaryMessageForBoth ? noSummary(req.client) : noStatement(req.client);
  db::Transaction tx;
  if (!tx.ok()) {
    out.message = failed;
    return out;
  }
  db::Statement st;
  // The client row first, then its summary row: the order every writer of balances keeps.
  if (!st.run("SELECT BILLING_PER FROM custfile WHERE CLIENT_CODE = ? FOR UPDATE", {req.client}) ||
      !st.fetch()) {
    out.message = failed;
    return out;
  }
  const std::string cycle = st.text(1).value_or("");
  st.closeCursor();
  if (!st.run("SELECT STMNT_NO, STMNT_AMT, CC_CHARGE, GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, "
              "TRANSPORT_TOTAL, WAREHOUSE_TOTAL, TOLL_CHARGE FROM stmsum WHERE CLIENT_CODE = ? FOR UPDATE",
              {req.client}) ||
      !st.fetch()) {
    out.message = noSummary(req.client);
    return out;
  }
  std::vector<std::string> v;
  for (int c = 1; c <= 10; ++c) v.push_back(st.text(c).value_or("0"));
  st.closeCursor();
  // A summary row with another number belongs to a later document: this one is stale.
  if (v[0] != std::to_string(req.statementNo)) {
    out.message = noSummary(req.client);
    return out;
  }
  const std::string amount = v[1];
  // One statement per client and date: the database does not hold that key unique (its
  // date may be empty), so it is checked here, under the client row's lock.
  if (!st.run("SELECT 1 FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_DATE = ?",
              {req.client, req.runDate.toSql()})) {
    out.message = failed;
    return out;
  }
  if (st.fetch()) {
    st.closeCursor();
    out.message = "Account " + req.client + " already has a statement dated " + req.runDate.toSql() +
                  "; nothing was marked as Billed.";
    out.caption = "Warning";
    return out;
  }
  st.closeCursor();
  if (!st.run("INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, CC_CHARGE, "
              "GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, TRANSPORT_TOTAL, WAREHOUSE_TOTAL, "
              "TOLL_CHARGE) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {req.client, req.runDate.toSql(), static_cast<long long>(req.statementNo), amount, amount,
               req.withCardCharge ? v[2] : std::string("0"), v[3], v[4], v[5], v[6], v[7], v[8], v[9]})) {
    out.message = failed;
    return out;
  }
  // The listed jobs, each only while still unbilled in accounts: a job billed or moved
  // meanwhile makes the count short and the whole client is left as it was.
  long long marked = 0;
  for (std::size_t at = 0; at < req.jobs.size(); at += kJobsPerStatement) {
    const std::size_t n = std::min(kJobsPerStatement, req.jobs.size() - at);
    std::string sql = req.setInvoiceNumber ? "UPDATE inv SET DATE_BILLED = ?, INVOICE_BILLED = ? WHERE"
                                           : "UPDATE inv SET DATE_BILLED = ? WHERE";
    std::vector<db::Param> params{req.runDate.toSql()};
    if (req.setInvoiceNumber) params.emplace_back(static_cast<long long>(req.statementNo));
    sql += " STATUS = 'A' AND DATE_BILLED IS NULL AND JOB_NO IN (";
    for (std::size_t i = 0; i < n; ++i) {
      sql += i ? ", ?" : "?";
      params.emplace_back(static_cast<long long>(req.jobs[at + i]));
    }
    sql += ")";
    if (!st.run(sql, params)) {
      out.message = failed;
      return out;
    }
    marked += st.rowsAffected();
  }
  if (marked != static_cast<long long>(req.jobs.size())) {
    out.message =
        "Jobs for account " + req.client +
        " changed after the invoice was printed; nothing was marked as Billed. Please reprint the invoice.";
    out.caption = "Warning";
    return out;
  }
  // The statement is owed from now on: it counts in the client's period balance of its date.
  auto dates = periodDatesOf(cycle);
  if (!dates) {
    out.message = failed;
    return out;
  }
  const std::string bucket = "PER_BAL" + std::to_string(periodBucket(req.runDate, *dates));
  if (!st.run("UPDATE custfile SET TOTAL_OS = TOTAL_OS + ?, " + bucket + " = " + bucket +
                  " + ? WHERE CLIENT_CODE = ?",
              {amount, amount, req.client}) ||
      !st.run("DELETE FROM stmsum WHERE CLIENT_CODE = ?", {req.client})) {
    out.message = failed;
    return out;
  }
  if (!tx.commit()) {
    out.message = failed;
    return out;
  }
  out.done = true;
  return out;
}

}  // namespace vok::invoicing
