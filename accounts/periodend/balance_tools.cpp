/*
 * Corrects the balances kept on client records by working them out again from the jobs, statements
 * and receivables entries behind them. Both tools go the same way: check the right, open a
 * db::Work, lock and read the clients with lockClients(), compute client by client, update through
 * the same db::Work, and commit in finish(). A step that fails returns through failed() before
 * finish() is reached, which is what keeps a partial run out of the books. The transaction must be
 * open before lockClients() runs, since row locks last only as long as their transaction.
 */
#include "accounts/periodend/balance_tools.h"

#include <optional>

#include "accounts/periodend/client_balances.h"
#include "accounts/periodend/period_end_sql.h"
#include "platform/base/text_util.h"
#include "platform/db/work.h"
#include "platform/ui/rights.h"
#include "services/settings/current_balance.h"
#include "services/settings/period_dates.h"

namespace vok::periodend {

namespace {

// Bit 1 of the rights mask, value 2: a mask of 3 grants both the first and the second right, a
// mask of 1 the first alone.
constexpr std::uint32_t kSecondRight = 1u << 1;  // "Update" / "Allowed"
const Decimal kBalanceZero = Decimal(0).rescaled(2);

BalanceToolResult failed(const std::string& why) {
  BalanceToolResult r;
  r.message = why;
  return r;
}

// What the client's jobs in accounts owe: the current period's balance.
std::optional<Decimal> jobsInAccounts(const std::string& code) {
  // COALESCE turns a client without such jobs into 0, so an empty result means that the read
  // failed; callers must not treat the two alike, or a failed read would clear a balance.
  db::Statement st;
  if (!st.run(std::string(
                  "SELECT COALESCE(SUM(INV_CHG + GST_AMT), 0) AS OWED FROM inv WHERE CLIENT_CODE = ? AND ") +
                  kJobsOwedOnCurrentBalance + " LOCK IN SHARE MODE",
              {code}) ||
      !st.fetch())
    return std::nullopt;
  return moneyAt(st, "OWED");
}

// FOR UPDATE keeps others from changing these clients until the transaction ends. where is either
// empty or starts with a blank and WHERE, as it is joined straight to the table name, and its
// question marks must match params in order.
bool lockClients(const std::string& where, const std::vector<db::Param>& params,
                 std::vector<ClientBalances>& out, std::string& why) {
  db::Statement st;
  if (!st.run(
          "SELECT " + clientBalanceColumns() + " FROM custfile" + where + " ORDER BY CLIENT_CODE FOR UPDATE",
          params)) {
    why = "The clients could not be read: " + db::plainReason(st.error());
    return false;
  }
  while (st.fetch()) out.push_back(readClientBalances(st));
  return true;
}

BalanceToolResult finish(db::Work& tx, BalanceToolResult r) {
  if (!tx.finish()) return failed("The balances could not be saved: " + db::plainReason(tx.failure().error));
  r.done = true;
  return r;
}

// Adds what a client's statements still owe, and the lines of its future entries, to
// the periods periodBucket() gives them.
bool ageStatements(ClientBalances& c, const PeriodDates& dates, std::string& why) {
  db::Statement st;
  // Both queries name their columns STMNT_DATE and AMOUNT and take the client code as their one
  // parameter, so the same loop can handle either.
  const char* const reads[] = {
      "SELECT STMNT_DATE, STMNT_AMT_OS AS AMOUNT FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_AMT_OS != 0.00 "
      "LOCK IN "
      "SHARE MODE",
      "SELECT L.STMNT_DATE, L.AMOUNT FROM pcjitems L JOIN pcjfile E ON E.REC_NO = L.REC_NO WHERE E.STATUS = "
      "'FUT' "
      "AND E.CLIENT_CODE = ? LOCK IN SHARE MODE"};
  for (const char* sql : reads) {
    if (!st.run(sql, {c.code})) {
      why = "The balances of " + c.code + " could not be read: " + db::plainReason(st.error());
      return false;
    }
    while (st.fetch()) {
      const Decimal amount = moneyAt(st, "AMOUNT");
      // periodBucket() counts from 1 and bal from 0, so bucket 1 lands in bal[0] and bucket 13 in
      // bal[12].
      c.bal[static_cast<std::size_t>(periodBucket(dateAt(st, "STMNT_DATE"), dates) - 1)] += amount;
      c.totalOs += amount;
    }
  }
  return true;
}

}  // namespace

BalanceToolResult checkClientCurrentBalances(const std::string& fromCode, const std::string& toCode,
                                             const ClientProgress& progress) {
  if (!(ui::rightsProvider().allowed("CheckClientCurrBal") & kSecondRight))
    return failed("You are not allowed to change client balances.");
  const std::string from = clip(fromCode), to = clip(toCode);
  std::string where;
  std::vector<db::Param> params;
  if (!to.empty()) {
    where = " WHERE CLIENT_CODE BETWEEN ? AND ?";
    params = {from, to};
  } else if (!from.empty()) {
    where = " WHERE CLIENT_CODE = ?";
    params = {from};
  }
  db::Work tx;
  if (!tx.ok()) return failed("The balances could not be checked: " + db::plainReason(tx.failure().error));
  std::vector<ClientBalances> clients;
  std::string why;
  if (!lockClients(where, params, clients, why)) return failed(why);
  BalanceToolResult r;
  r.clients = static_cast<int>(clients.size());
  for (const ClientBalances& c : clients) {
    if (progress) progress(c.code);
    const auto owed = jobsInAccounts(c.code);
    if (!owed) return failed("The jobs of " + c.code + " could not be read: nothing was changed.");
    if (*owed == c.currOs) continue;
    // TOTAL_OS moves by the same difference as CURR_OS: with 100 current, 250 total and jobs owing
    // 130, the client gets 130 and 280.
    if (!tx.run("UPDATE custfile SET CURR_OS = ?, TOTAL_OS = ? WHERE CLIENT_CODE = ?",
                {money(*owed), money(c.totalOs - c.currOs + *owed), c.code}))
      return failed("The balances of " + c.code +
                    " could not be written: " + db::plainReason(tx.failure().error));
    ++r.changed;
  }
  return finish(tx, r);
}

BalanceToolResult rebuildClientBalances(const std::string& clientCode, const ClientProgress& progress) {
  if (!(ui::rightsProvider().allowed("RebuildClientBalances") & kSecondRight))
    return failed("You are not allowed to rebuild client balances.");
  const std::string code = clip(clientCode);
  db::Work tx;
  if (!tx.ok()) return failed("The balances could not be rebuilt: " + db::plainReason(tx.failure().error));
  std::vector<ClientBalances> clients;
  std::string why;
  if (!lockClients(code.empty() ? "" : " WHERE CLIENT_CODE = ?",
                   code.empty() ? std::vector<db::Param>{} : std::vector<db::Param>{code}, clients, why))
    return failed(why);
  BalanceToolResult r;
  r.clients = static_cast<int>(clients.size());
  for (ClientBalances& c : clients) {
    if (progress) progress(c.code);
    const auto dates = periodDatesOf(c.billingPeriod);
    if (!dates) {
      r.skipped.push_back(c.code);
      continue;
    }
    const auto owed = jobsInAccounts(c.code);
    if (!owed) return failed("The jobs of " + c.code + " could not be read: nothing was changed.");
    // The total is built up in steps: jobs first, then ageStatements() adds to it, then the
    // unallocated money. With jobs of 300, statements of 200 and 50 unallocated it goes 300, 500,
    // 450.
    c.currOs = *owed;
    c.totalOs = *owed;
    c.bal.fill(kBalanceZero);
    if (!ageStatements(c, *dates, why)) return failed(why + ": nothing was changed.");
    db::Statement st;
    if (!st.run("SELECT COALESCE(SUM(UNALLOC_AMT), 0) AS UNALLOC FROM pcjfile WHERE CLIENT_CODE = ? AND "
                "STATUS IN ('NA', "
                "'NEW') LOCK IN SHARE MODE",
                {c.code}) ||
        !st.fetch())
      return failed("The entries of " + c.code + " could not be read: nothing was changed.");
    // Unallocated entry amounts count in the client's favour, so their sum is stored with its sign
    // turned.
    c.unalloc = kBalanceZero - moneyAt(st, "UNALLOC");
    c.totalOs += c.unalloc;
    std::string sql = "UPDATE custfile SET ";
    std::vector<db::Param> p;
    // The values are pushed in the order the question marks are written: periods 13 down to 1,
    // then current, total, unallocated and the code for WHERE.
    for (int n = 13; n >= 1; --n) {
      sql += "PER_BAL" + std::to_string(n) + " = ?, ";
      p.push_back(money(c.bal[static_cast<std::size_t>(n - 1)]));
    }
    sql += "CURR_OS = ?, TOTAL_OS = ?, UNALLOC_AMT = ? WHERE CLIENT_CODE = ?";
    p.push_back(money(c.currOs));
    p.push_back(money(c.totalOs));
    p.push_back(money(c.unalloc));
    p.emplace_back(c.code);
    if (!tx.run(sql, p))
      return failed("The balances of " + c.code + " could not be written: " +
                    db::plainReason(tx.failure().error) + ": nothing was changed.");
    ++r.changed;
  }
  return finish(tx, r);
}

}  // namespace vok::periodend
