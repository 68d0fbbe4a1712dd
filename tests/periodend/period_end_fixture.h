#pragma once
// The company the period-end tests start from: weekly period dates a week apart around
// today, client ACME (weekly) with three open statements, jobs in accounts, a statement
// summary and a warehouse charge ready to bill; client DAILY (daily) with a daily
// invoice's statement; client BIGCO (monthly) that a weekly close never touches. The
// receivables are posted through the posting engine, so the books check clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_check.h"
#include "platform/base/date.h"
#include "tests/receivables/client_books.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

namespace vok::test {

// The end of the open weekly period and of closed period n (1 the most recent).
inline Date openEnd() { return Date::today() + 3; }
inline Date closedEnd(int n) { return openEnd() - 7 * n; }

inline void insertControl() { insertWeeklyControl(openEnd(), {{"NEXT_PEND_M", "'2040-01-31'"}}); }

inline void postEntry(std::uint32_t recNo, const char* client, const char* type, const char* amount,
                      Date date, std::vector<std::pair<Date, const char*>> claims) {
  for (auto& [statement, claim] : claims) {
    auto r = pcj::setClaim(recNo, client, statement, *Decimal::parse(claim), *Decimal::parse(amount));
    ASSERT_TRUE(r.done) << r.message;
  }
  dict::PCJFILE_Record e{};
  e.REC_NO = recNo;
  e.CLIENT_CODE = client;
  e.TYPE = type;
  e.STATUS = "NEW";
  e.AMOUNT = *Decimal::parse(amount);
  e.UNALLOC_AMT = e.AMOUNT;
  e.TRAN_DATE = date;
  auto r = pcj::postEntry(e, true, nullptr);
  ASSERT_TRUE(r.done) << r.message;
}

inline void setUpCompany() {
  emptyTables({"CUSTFILE", "STMNT", "STMSUM", "PCJFILE", "PCJITEMS", "CONTROL", "INV", "WAREHOUSE_CHARGES",
               "PENDSUM", "COUNTERS", "UNUSED_NUM_POOL"});
  exec("DROP TRIGGER IF EXISTS refuse_in_period_end");
  insertControl();
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, CURR_OS, PER_BAL1, PER_BAL2, PER_BAL5, "
      "TOTAL_OS, "
      "CURR_SALES, YTD_SALES) VALUES ('ACME', 'Acme', 'W', 30.00, 50.00, 100.00, 70.00, 250.00, 27.00, "
      "400.00), "
      "('DAILY', 'Daily', 'D', 0.00, 11.00, 0.00, 0.00, 11.00, 0.00, 0.00), "
      "('BIGCO', 'Big Co', 'M', 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00)");
  auto statement = [](const char* client, Date date, const char* amount, int no) {
    exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES (?, ?, ?, ?, "
        "?)",
        {client, date.toSql(), no, amount, amount});
  };
  statement("ACME", closedEnd(1), "50.00", 501);
  statement("ACME", closedEnd(2), "100.00", 502);
  statement("ACME", closedEnd(5), "70.00", 505);
  statement("DAILY", openEnd() - 2, "11.00", 701);  // a daily invoice of the open period
  exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, SERVICE, JOB_DATE, INV_CHG, FUEL_SURCHARGE_AMT, "
      "GST_AMT, "
      "CASH_JOB, DATE_BILLED, INVOICE_BILLED) VALUES "
      "(11, 'ACME', 'A', 'STD', ?, 20.00, 2.00, 2.00, 0, NULL, 0), "
      "(12, 'ACME', 'A', 'STD', ?, 7.00, 0.00, 1.00, 0, NULL, 0), "
      "(14, 'ACME', '', 'STD', ?, 99.00, 0.00, 9.90, 0, NULL, 0), "
      "(21, 'DAILY', 'A', 'STD', ?, 10.00, 0.00, 1.00, 0, ?, 701), "
      "(22, 'DAILY', 'A', 'STD', ?, 5.00, 0.00, 0.50, 1, NULL, 0)",
      {Date::today().toSql(), Date::today().toSql(), Date::today().toSql(), (openEnd() - 2).toSql(),
       (openEnd() - 2).toSql(), Date::today().toSql()});
  exec(
      "INSERT INTO stmsum (CLIENT_CODE, STMNT_NO, STMNT_AMT, GST_CHARGES, TRANSPORT_TOTAL, WAREHOUSE_TOTAL) "
      "VALUES ('ACME', 601, 43.20, 3.00, 27.00, 13.20)");
  exec(
      "INSERT INTO warehouse_charges (ID, CHARGE_AMT, GST_AMT, CUSTFILE_CODE, STATUS) VALUES "
      "(1, 12.00, 1.20, 'ACME', 'X'), (2, 8.00, 0.80, 'ACME', 'B')");
  // A receipt on period 2, a journal left unallocated, and a future credit note on
  // period 5 dated inside the next period.
  postEntry(1, "ACME", "CSH", "40.00", Date::today(), {{closedEnd(2), "40.00"}});
  postEntry(2, "ACME", "JNL", "5.00", Date::today(), {});
  postEntry(3, "ACME", "C/N", "10.00", openEnd() + 2, {{closedEnd(5), "10.00"}});
}

// Every table a period end may touch, for "the database is as it was".
inline std::vector<std::string> everything() {
  std::vector<std::string> all;
  for (const char* sql :
       {"SELECT * FROM control", "SELECT * FROM custfile ORDER BY CLIENT_CODE",
        "SELECT * FROM stmnt ORDER BY CLIENT_CODE, STMNT_DATE", "SELECT * FROM stmsum ORDER BY CLIENT_CODE",
        "SELECT * FROM pcjfile ORDER BY REC_NO", "SELECT * FROM pcjitems ORDER BY REC_NO, STMNT_DATE",
        "SELECT * FROM inv ORDER BY JOB_NO", "SELECT * FROM warehouse_charges ORDER BY ID",
        "SELECT * FROM pendsum ORDER BY PEND_DATE, TYPE, BILLING_PERIOD, SEQ"})
    for (auto& r : rowsOf(sql)) all.push_back(r);
  return all;
}

// The weekly series as "NEXT|AGE1|...|AGE13".
inline std::string weeklyDates() {
  std::string cols = "NEXT_PEND_W";
  for (int n = 1; n <= 13; ++n) cols += ", AGE_PER" + std::to_string(n) + "_W";
  return rowsOf("SELECT " + cols + " FROM control").at(0);
}
inline std::string expectWeeklyDates(Date next, Date first) {
  std::string out = next.toSql();
  for (int n = 0; n < 13; ++n) out += "|" + (first - 7 * n).toSql();
  return out;
}

#define EXPECT_BOOKS_BALANCE() EXPECT_EQ(vok::pcj::checkReceivables(), std::vector<std::string>{})

}  // namespace vok::test
