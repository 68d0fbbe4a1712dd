/*
 * Carries a client's balance and sales figures between a custfile row and memory. The select list
 * and the reader form a pair matched by column name, so a column added to one must be added to the
 * other. The update builder writes the figures back to the row of the same client code.
 * BILLING_PER is read but not written back.
 */
#include "accounts/periodend/client_balances.h"

#include "accounts/periodend/period_end_sql.h"

namespace vok::periodend {

const std::string& clientBalanceColumns() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::string cols = [] {
    std::string s =
        "CLIENT_CODE, BILLING_PER, TOTAL_OS, CURR_OS, BFWD, UNALLOC_AMT, CURR_SALES, YTD_SALES, "
        "LAST_CASH_AMT, LAST_CASH_DATE";
    for (int n = 1; n <= 13; ++n) s += ", PER_BAL" + std::to_string(n);
    for (int n = 1; n <= 13; ++n) s += ", PER_SALES" + std::to_string(n);
    return s;
  }();
  return cols;
}

ClientBalances readClientBalances(db::Statement& st) {
  ClientBalances c;
  c.code = textAt(st, "CLIENT_CODE");
  c.billingPeriod = textAt(st, "BILLING_PER");
  c.totalOs = moneyAt(st, "TOTAL_OS");
  c.currOs = moneyAt(st, "CURR_OS");
  c.bfwd = moneyAt(st, "BFWD");
  c.unalloc = moneyAt(st, "UNALLOC_AMT");
  c.currSales = moneyAt(st, "CURR_SALES");
  c.ytdSales = moneyAt(st, "YTD_SALES");
  c.lastCashAmt = moneyAt(st, "LAST_CASH_AMT");
  c.lastCashDate = dateAt(st, "LAST_CASH_DATE");
  for (int n = 1; n <= 13; ++n) {
    c.bal[static_cast<std::size_t>(n - 1)] = moneyAt(st, "PER_BAL" + std::to_string(n));
    c.sales[static_cast<std::size_t>(n - 1)] = moneyAt(st, "PER_SALES" + std::to_string(n));
  }
  return c;
}

ClientUpdate clientUpdate(const ClientBalances& c) {
  ClientUpdate u;
  u.sql = "UPDATE custfile SET ";
  auto set = [&u](const std::string& column, db::Param value) {
    // Each column adds one parameter, so an empty list marks the first column, which takes no
    // comma.
    if (!u.params.empty()) u.sql += ", ";
    u.sql += column + " = ?";
    u.params.push_back(std::move(value));
  };
  for (int n = 13; n >= 1; --n)
    set("PER_BAL" + std::to_string(n), money(c.bal[static_cast<std::size_t>(n - 1)]));
  set("CURR_OS", money(c.currOs));
  set("BFWD", money(c.bfwd));
  set("TOTAL_OS", money(c.totalOs));
  for (int n = 13; n >= 1; --n)
    set("PER_SALES" + std::to_string(n), money(c.sales[static_cast<std::size_t>(n - 1)]));
  set("YTD_SALES", money(c.ytdSales));
  set("CURR_SALES", money(c.currSales));
  set("UNALLOC_AMT", money(c.unalloc));
  set("LAST_CASH_AMT", money(c.lastCashAmt));
  // Without a date the column stays out of the SET list and the row keeps the date it has.
  if (!c.lastCashDate.empty()) set("LAST_CASH_DATE", dateParam(c.lastCashDate));
  u.sql += " WHERE CLIENT_CODE = ?";
  // The code goes in last because its placeholder follows those of the SET list.
  u.params.emplace_back(c.code);
  return u;
}

}  // namespace vok::periodend
