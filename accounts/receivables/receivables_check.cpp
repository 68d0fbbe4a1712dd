/*
 * Compares the balances stored on clients, entries and statements with totals worked out again
 * from their detail rows, and returns one text per difference. The first rules are SQL statements
 * that select just the rows breaking them, and collect() turns each row into a finding. The
 * current and period balances are compared in memory instead, because ageing needs periodBucket():
 * one pass loads the clients, the next spreads what is owed over their buckets, the last compares.
 * The clients must be loaded first, since amounts of an unknown client are dropped. A query that
 * fails to run adds a finding of its own.
 */
#include "accounts/receivables/receivables_check.h"

#include <array>
#include <map>
#include <optional>

#include "platform/base/decimal.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "services/settings/current_balance.h"
#include "services/settings/period_dates.h"

namespace vok::pcj {

namespace {

// NULL or text that does not parse counts as zero. Every result has two decimals, so stored and
// computed amounts are compared at the same scale.
Decimal columnMoney(db::Statement& st, std::string_view column) {
  auto text = db::textOf(st, column);
  return text ? Decimal::parse(*text).value_or(Decimal(0)).rescaled(2) : Decimal(0).rescaled(2);
}

// Runs `sql` (client code bound twice when limited) and adds `describe(row)` for each row.
template <class Describe>
void collect(std::vector<std::string>& out, const std::string& sql, const std::vector<db::Param>& params,
             Describe describe) {
  db::Statement st;
  if (!st.run(sql, params)) {
    out.push_back("check failed: " + st.error().describe() + " in " + sql);
    return;
  }
  while (st.fetch()) out.push_back(describe(st));
}

// A column of the current row by name, "<null>" for NULL.
std::string text(db::Statement& st, std::string_view column) {
  return clip(db::textOf(st, column).value_or("<null>"));
}

}  // namespace

// An empty `client` leaves both the condition and the parameter list empty; otherwise each query
// gets one "?" and `p` its one value. A query added here must keep that match, and must use the
// condition whose alias (C, E or S) it selects from.
std::vector<std::string> checkReceivables(const std::string& client) {
  std::vector<std::string> out;
  const std::string only = client.empty() ? "" : " AND C.CLIENT_CODE = ?";
  const std::vector<db::Param> p = client.empty() ? std::vector<db::Param>{} : std::vector<db::Param>{client};

  std::string buckets;
  for (int n = 1; n <= 13; ++n) buckets += " + C.PER_BAL" + std::to_string(n);
  collect(out,
          "SELECT C.CLIENT_CODE, C.TOTAL_OS, C.CURR_OS" + buckets +
              " + C.UNALLOC_AMT AS BALANCES FROM custfile C WHERE "
              "C.TOTAL_OS <> C.CURR_OS" +
              buckets + " + C.UNALLOC_AMT" + only,
          p, [](db::Statement& st) {
            return "client " + text(st, "CLIENT_CODE") + ": TOTAL_OS " + text(st, "TOTAL_OS") +
                   " is not its balances' sum " + text(st, "BALANCES");
          });
  // The sign turns round between the two tables: entries with 30.00 and 20.00 unallocated require
  // -50.00 on the client. The left join keeps clients without entries, whose amount must then be
  // 0.
  collect(
      out,
      "SELECT C.CLIENT_CODE, C.UNALLOC_AMT, -COALESCE(E.OPEN, 0) AS ENTRIES FROM custfile C LEFT JOIN "
      "(SELECT "
      "CLIENT_CODE, "
      "SUM(UNALLOC_AMT) AS OPEN FROM pcjfile WHERE STATUS IN ('NEW', 'NA', 'OLD') GROUP BY CLIENT_CODE) E ON "
      "E.CLIENT_CODE = C.CLIENT_CODE WHERE C.UNALLOC_AMT <> -COALESCE(E.OPEN, 0)" +
          only,
      p, [](db::Statement& st) {
        return "client " + text(st, "CLIENT_CODE") + ": UNALLOC_AMT " + text(st, "UNALLOC_AMT") +
               " is not its entries' " + text(st, "ENTRIES");
      });
  const std::string onlyEntry = client.empty() ? "" : " AND E.CLIENT_CODE = ?";
  // An entry of 100.00 with lines of 60.00 and 15.00 must hold 25.00; one without lines must hold
  // its whole amount.
  collect(
      out,
      "SELECT E.REC_NO, E.UNALLOC_AMT, E.AMOUNT - COALESCE(L.DONE, 0) AS LEFT_OVER FROM pcjfile E LEFT JOIN "
      "(SELECT "
      "REC_NO, "
      "SUM(AMOUNT) AS DONE FROM pcjitems GROUP BY REC_NO) L ON L.REC_NO = E.REC_NO WHERE E.UNALLOC_AMT <> "
      "E.AMOUNT - COALESCE(L.DONE, 0)" +
          onlyEntry,
      p, [](db::Statement& st) {
        return "entry " + text(st, "REC_NO") + ": UNALLOC_AMT " + text(st, "UNALLOC_AMT") +
               " is not amount less lines " + text(st, "LEFT_OVER");
      });
  const std::string onlyStatement = client.empty() ? "" : " AND S.CLIENT_CODE = ?";
  // Two conditions report a statement. The first is plain arithmetic: 100.00 less lines of 30.00
  // must leave 70.00. The second catches over-allocation that the arithmetic accepts: lines of
  // 120.00 leave -20.00, which agrees but is below zero. A negative statement without lines
  // passes, as DONE is NULL there. The outer brackets keep the OR together when the client
  // condition is appended with AND.
  collect(
      out,
      "SELECT S.CLIENT_CODE, S.STMNT_DATE, S.STMNT_AMT_OS, S.STMNT_AMT - COALESCE(L.DONE, 0) AS LEFT_OVER, "
      "L.DONE FROM "
      "stmnt S "
      "LEFT JOIN (SELECT CLIENT_CODE, STMNT_DATE, SUM(AMOUNT) AS DONE FROM pcjitems GROUP BY CLIENT_CODE, "
      "STMNT_DATE) L ON L.CLIENT_CODE = S.CLIENT_CODE AND L.STMNT_DATE = S.STMNT_DATE WHERE (S.STMNT_AMT_OS "
      "<> "
      "S.STMNT_AMT - COALESCE(L.DONE, 0) OR (L.DONE IS NOT NULL AND S.STMNT_AMT_OS < 0))" +
          onlyStatement,
      p, [](db::Statement& st) {
        return "statement " + text(st, "CLIENT_CODE") + " " + text(st, "STMNT_DATE") + ": STMNT_AMT_OS " +
               text(st, "STMNT_AMT_OS") + " (amount less lines " + text(st, "LEFT_OVER") + ", lines " +
               text(st, "DONE") + ")";
      });

  // A daily invoice's statement against the jobs it billed (still in accounts, not yet
  // rolled by the period end): its transport total is the charges it printed, which
  // the jobs must still carry. A statement without one (the site edition's) says nothing.
  collect(
      out,
      "SELECT S.CLIENT_CODE, S.STMNT_DATE, S.STMNT_NO, S.TRANSPORT_TOTAL, J.BILLED FROM stmnt S JOIN "
      "custfile C ON C.CLIENT_CODE = S.CLIENT_CODE JOIN (SELECT CLIENT_CODE, DATE_BILLED, INVOICE_BILLED, "
      "SUM(INV_CHG) AS BILLED FROM inv WHERE STATUS = 'A' AND CASH_JOB = 0 AND DATE_BILLED IS NOT NULL "
      "GROUP BY CLIENT_CODE, DATE_BILLED, INVOICE_BILLED) J ON J.CLIENT_CODE = S.CLIENT_CODE AND "
      "J.DATE_BILLED = S.STMNT_DATE AND J.INVOICE_BILLED = S.STMNT_NO WHERE C.BILLING_PER = 'D' AND "
      "S.TRANSPORT_TOTAL <> 0 AND S.TRANSPORT_TOTAL <> J.BILLED" +
          onlyStatement,
      p, [](auto& st) {
        return "statement " + text(st, "CLIENT_CODE") + " " + text(st, "STMNT_DATE") + ": TRANSPORT_TOTAL " +
               text(st, "TRANSPORT_TOTAL") + " is not the charges of the jobs it billed " +
               text(st, "BILLED");
      });

  // The current balance against the jobs it holds, and the period balances against what
  // the statements still owe, aged as posting ages them.
  struct Client {
    std::string cycle;
    // Index n stands for PER_BAL(n+1). `held` is what the client row stores, `owed` what
    // statements and future lines add up to.
    std::array<Decimal, 13> held, owed;
  };
  std::map<std::string, Client> clients;
  {
    db::Statement st;
    std::string cols;
    for (int n = 1; n <= 13; ++n) cols += ", C.PER_BAL" + std::to_string(n);
    // "WHERE 1 = 1" gives the optional " AND C.CLIENT_CODE = ?" something to follow.
    if (!st.run("SELECT C.CLIENT_CODE, C.BILLING_PER, C.CURR_OS, COALESCE(J.OWED, 0) AS OWED" + cols +
                    " FROM custfile C LEFT JOIN (SELECT CLIENT_CODE, SUM(INV_CHG + GST_AMT) AS OWED FROM inv "
                    "WHERE " +
                    kJobsOwedOnCurrentBalance +
                    " GROUP BY CLIENT_CODE) J ON J.CLIENT_CODE = C.CLIENT_CODE WHERE 1 = 1" + only,
                p))
      out.push_back("check failed: " + st.error().describe());
    while (st.fetch()) {
      Client& c = clients[text(st, "CLIENT_CODE")];
      c.cycle = text(st, "BILLING_PER");
      const Decimal current = columnMoney(st, "CURR_OS"), jobs = columnMoney(st, "OWED");
      if (current != jobs)
        out.push_back("client " + text(st, "CLIENT_CODE") + ": CURR_OS " + current.toString() +
                      " is not what its unbilled jobs owe " + jobs.toString());
      for (int n = 0; n < 13; ++n) {
        c.held[static_cast<std::size_t>(n)] = columnMoney(st, "PER_BAL" + std::to_string(n + 1));
        c.owed[static_cast<std::size_t>(n)] = Decimal(0).rescaled(2);
      }
    }
  }
  // Period dates by billing cycle, looked up once per cycle. A cycle without dates is remembered
  // as an empty optional, so it is not looked up again for each statement.
  std::map<std::string, std::optional<PeriodDates>> datesOf;
  auto age = [&](const std::string& code, Date date, const Decimal& amount) {
    auto it = clients.find(code);
    if (it == clients.end()) return;
    auto [d, fresh] = datesOf.try_emplace(it->second.cycle);
    if (fresh) d->second = periodDatesOf(it->second.cycle);
    if (!d->second) return;
    // periodBucket() counts from 1 and the array from 0, so bucket 1 (PER_BAL1) is owed[0]. The
    // result must lie within 1 to 13.
    it->second.owed[static_cast<std::size_t>(periodBucket(date, *d->second) - 1)] += amount;
  };
  {
    db::Statement st;
    if (!st.run("SELECT S.CLIENT_CODE, S.STMNT_DATE, S.STMNT_AMT_OS AS AMOUNT FROM stmnt S WHERE "
                "S.STMNT_AMT_OS <> 0" +
                    onlyStatement,
                p))
      out.push_back("check failed: " + st.error().describe());
    while (st.fetch())
      age(text(st, "CLIENT_CODE"), Date::fromSql(db::textOf(st, "STMNT_DATE").value_or("")),
          columnMoney(st, "AMOUNT"));
    // Lines of future entries are added back, because they have lowered the statement but not yet
    // the client's balance. A statement of 100.00 with a future line of 40.00 shows 60.00
    // outstanding while the period balance still holds 100.00: 60.00 + 40.00 agrees with it.
    if (!st.run("SELECT E.CLIENT_CODE, L.STMNT_DATE, L.AMOUNT FROM pcjfile E JOIN pcjitems L ON L.REC_NO = "
                "E.REC_NO "
                "WHERE E.STATUS = 'FUT'" +
                    onlyEntry,
                p))
      out.push_back("check failed: " + st.error().describe());
    while (st.fetch())
      age(text(st, "CLIENT_CODE"), Date::fromSql(db::textOf(st, "STMNT_DATE").value_or("")),
          columnMoney(st, "AMOUNT"));
  }
  for (const auto& [code, c] : clients) {
    // A cycle may turn up here for the first time, when none of its clients had anything to age.
    // Such clients are still compared: a period balance other than zero is reported against 0.00.
    auto [d, fresh] = datesOf.try_emplace(c.cycle);
    if (fresh) d->second = periodDatesOf(c.cycle);
    if (!d->second) continue;  // a client without period dates cannot be aged
    for (std::size_t n = 0; n < 13; ++n)
      if (c.held[n] != c.owed[n])
        out.push_back("client " + code + ": PER_BAL" + std::to_string(n + 1) + " " + c.held[n].toString() +
                      " is not what its statements owe " + c.owed[n].toString());
  }
  return out;
}

}  // namespace vok::pcj
