#pragma once
// The books the receivables tests start from: client ACME on weekly periods with three
// open statements (period 1: 50.00, period 2: 100.00 with 9.09 GST, period 5: 70.00),
// 30.00 of jobs in the current period, GST at 10% and the control record's weekly
// period dates. Every balance agrees with the statements, so the books check clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/receivables/receivables_check.h"
#include "platform/base/date.h"
#include "tests/receivables/client_books.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

namespace vok::test {

// The end of the open period (a few days ahead, so today is in it) and of closed
// period n (1 the most recent), a week apart.
inline Date currentPeriodEnd() { return Date::today() + 3; }
inline Date periodEnd(int n) { return currentPeriodEnd() - 7 * n; }

inline void setUpBooks() {
  emptyTables({"CUSTFILE", "STMNT", "PCJFILE", "PCJITEMS", "CONTROL", "COUNTERS", "UNUSED_NUM_POOL", "INV"});
  exec("DROP TRIGGER IF EXISTS refuse_last_write");
  insertWeeklyControl(currentPeriodEnd());
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, CURR_OS, PER_BAL1, PER_BAL2, PER_BAL5, "
      "TOTAL_OS, "
      "CHQ_NAME, CHQ_BANK, CHQ_BRANCH, LAST_CASH_DATE, LAST_CASH_AMT) VALUES ('ACME', 'Acme', 'W', 30.00, "
      "50.00, "
      "100.00, 70.00, 250.00, 'Acme Pty', 'Westbank', 'Sydney', '2026-01-05', 12.00)");
  auto statement = [](int period, const char* amount, const char* gst, int no) {
    exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, GST_CHARGES) VALUES "
        "('ACME', ?, ?, " +
            std::string(amount) + ", " + amount + ", " + gst + ")",
        {periodEnd(period).toSql(), no});
  };
  // The current balance is a job in accounts not yet invoiced.
  exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, SERVICE, JOB_DATE, INV_CHG, GST_AMT, CASH_JOB) VALUES "
      "(1, 'ACME', 'A', 'STD', ?, 27.27, 2.73, 0)",
      {Date::today().toSql()});
  statement(1, "50.00", "4.55", 501);
  statement(2, "100.00", "9.09", 502);
  statement(5, "70.00", "0.00", 505);
}

// What each statement still owes, in date order, newest first: "date|OS|claim entry|claim".
inline std::vector<std::string> statements() {
  return rowsOf(
      "SELECT STMNT_NO, STMNT_AMT_OS, PCJ_REC_NO, PCJ_AMT_APPLIED FROM stmnt ORDER BY STMNT_DATE DESC");
}

// Everything the receivables touch, for "the database is as it was".
inline std::vector<std::string> everything() {
  std::vector<std::string> all;
  for (const char* sql :
       {"SELECT * FROM custfile ORDER BY CLIENT_CODE", "SELECT * FROM stmnt ORDER BY CLIENT_CODE, STMNT_DATE",
        "SELECT * FROM pcjfile ORDER BY REC_NO", "SELECT * FROM pcjitems ORDER BY REC_NO, STMNT_DATE"})
    for (auto& r : rowsOf(sql)) all.push_back(r);
  return all;
}

#define EXPECT_BOOKS_BALANCE() EXPECT_EQ(vok::pcj::checkReceivables(), std::vector<std::string>{})

}  // namespace vok::test
