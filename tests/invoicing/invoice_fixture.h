#pragma once
// The company the invoice tests bill: GST 10% switching to 15% three days ago, an
// account fee of 5.00, weekly period dates around today, and clients on each billing
// period with delivered, undelivered, quoted, cancelled, cash, future and already-billed
// jobs, a credit note with GST credit, a cash receipt and an opening balance.
//
// Worked out by hand for a daily run dated yesterday (after the switch):
//   DAY1: jobs 101 (100.00 + 10.00, fuel 5.00, extra charge 20.00, comment "AB"/"C") and
//         102 (50.00 + 5.00, toll 4.00); 105 is a cash job (taken, not printed);
//         account fee 5.00 + 0.75 GST (15%). Current period 170.75, GST 15.75.
//         Marked: 101, 102, 105. Not: 103 (not in accounts), 104 (billed before),
//         106 (dated after the run), 107/108 (quoted, cancelled). Current balance before
//         the run 209.00 (101, 102, 106); after the billing 44.00 (106).
//   DAY2: job 201 (80.00 + 8.00): 88.00. E-mailed automatically.
//   DAY3: only a cash receipt: no document.
//   WEEK1 (weekly statement): brought forward 200.00; job 301 (300.00 + 30.00, dated
//         weeks ago); credit note 110.00 with 10.00 GST credit; cash receipt 50.00.
//         Current period 330.00, GST 30.00, GST credits 10.00, total due 370.00.
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "platform/base/date.h"
#include "platform/report/report_output.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

namespace vok::test {

inline Date runDate() { return Date::today() - 1; }
inline Date weekEnd(int n) { return Date::today() + 3 - 7 * n; }

inline void job(std::uint32_t no, const char* client, const char* status, Date date, const char* charge,
                const char* gst, const char* fuel = "0", const char* toll = "0", int cash = 0,
                const char* quoted = "N") {
  exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, "
      "TOLL_CHG, "
      "CASH_JOB, QUOTED_JOB, FR_LOC, TO_LOC, REFERENCE, SERVICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "'Alpha', "
      "'Beta', ?, 'VAN')",
      {no, client, status, date.toSql(), charge, gst, fuel, toll, cash, quoted, "PO-" + std::to_string(no)});
  // A job moved to accounts is on its client's current balance, as the move leaves it.
  if (std::string(status) == "A" && cash == 0)
    exec("UPDATE custfile SET CURR_OS = CURR_OS + ? + ?, TOTAL_OS = TOTAL_OS + ? + ? WHERE CLIENT_CODE = ?",
         {charge, gst, charge, gst, client});
}

inline void setUpCompany() {
  emptyTables({"CONTROL", "CUSTFILE", "CUSTCONT", "INV", "INV_ADDC", "INV_FOJ", "STMNT", "STMSUM", "PCJFILE",
               "PCJITEMS", "BRANCHES", "WAREHOUSE_CHARGES"});
  exec("DROP TRIGGER IF EXISTS refuse_statement");
  std::string cols =
      "REC_NO, COY_NAME, ABN, LAST_STMNT, GST_PERCENT1, GST_START_DATE1, GST_PERCENT2, GST_START_DATE2, "
      "ADMIN_FEE, PRINT_FUEL_LINE_ON_STMNT, PRINT_ADDITIONAL_CHGS, REMIT_DET1, NEXT_PEND_W";
  std::string marks =
      "1, 'Varno Couriers', '51 824 753 556', 1000, 10.00, '2000-01-01', 15.00, ?, 5.00, 'Y', 'Y', "
      "'PO Box 1, Sydney', ?";
  std::vector<db::Param> values{(Date::today() - 3).toSql(), weekEnd(0).toSql()};
  for (int n = 1; n <= 13; ++n) {
    cols += ", AGE_PER" + std::to_string(n) + "_W";
    marks += ", ?";
    values.emplace_back(weekEnd(n).toSql());
  }
  exec("INSERT INTO control (" + cols + ") VALUES (" + marks + ")", values);
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, CHARGE_ADMIN, TERMS, ADDR1) VALUES "
      "('DAY1', 'Day One Pty', 'D', 1, 14, '1 First St'), ('DAY2', 'Day Two Ltd', 'D', 0, 0, '2 Second St'), "
      "('DAY3', 'Day Three', 'D', 0, 0, ''), ('WEEK1', 'Week One', 'W', 0, 0, '')");
  exec(
      "UPDATE custfile SET EMAIL_INVOICE = 'A', EMAIL_INVOICE_TO_ADDRESS = 'accounts@daytwo.test', "
      "EMAIL_INVOICE_TO_NAME = 'Day Two Accounts' WHERE CLIENT_CODE = 'DAY2'");
  exec(
      "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS, EMAIL_INVOICE, EMAIL_INVOICE_FORMAT) VALUES "
      "('DAY2', 'Boss', 'boss@daytwo.test', 'Y', 'PDF')");
  const Date r = runDate();
  job(101, "DAY1", "A", r - 2, "100.00", "10.00", "5.00");
  job(102, "DAY1", "A", r, "50.00", "5.00", "0", "4.00");
  job(103, "DAY1", "D", r - 1, "70.00", "7.00");
  job(104, "DAY1", "A", r - 9, "60.00", "6.00");
  exec("UPDATE inv SET DATE_BILLED = ?, INVOICE_BILLED = 900 WHERE JOB_NO = 104", {(r - 8).toSql()});
  exec(
      "UPDATE custfile SET CURR_OS = CURR_OS - 66.00, TOTAL_OS = TOTAL_OS - 66.00 WHERE CLIENT_CODE = "
      "'DAY1'");
  job(105, "DAY1", "A", r - 1, "30.00", "3.00", "0", "0", 1);
  job(106, "DAY1", "A", r + 1, "40.00", "4.00");
  job(107, "DAY1", "Q", r - 1, "45.00", "4.50", "0", "0", 0, "Y");
  job(108, "DAY1", "C", r - 1, "25.00", "2.50");
  exec("INSERT INTO inv_addc (JOB_NO, DESCRIPTION, CHARGE_AMT) VALUES (101, 'Waiting time', 20.00)");
  exec("UPDATE inv SET COMMENT = ? WHERE JOB_NO = 101", {std::string("AB\r\nC")});
  job(201, "DAY2", "A", r - 1, "80.00", "8.00");
  exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, TRAN_DATE, REFERENCE) VALUES "
      "(700, 'DAY3', 'CSH', 'NEW', 20.00, ?, 'CHQ1')",
      {r.toSql()});
  exec("UPDATE custfile SET BFWD = 200.00 WHERE CLIENT_CODE = 'WEEK1'");
  job(301, "WEEK1", "A", r - 30, "300.00", "30.00");
  exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, TRAN_DATE, REFERENCE) VALUES "
      "(710, 'WEEK1', 'C/N', 'NEW', 110.00, ?, 'CN9'), (711, 'WEEK1', 'CSH', 'NEW', 50.00, ?, 'CHQ7')",
      {r.toSql(), r.toSql()});
  exec(
      "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, AMOUNT, GST_CREDIT) VALUES (710, 'WEEK1', ?, "
      "110.00, 10.00)",
      {weekEnd(2).toSql()});
}

// Output choices that write only a PDF, `file` in `folder`: no preview, no printer.
inline report::ReportOutput pdfOnlyInto(const std::filesystem::path& folder, const std::string& file) {
  report::ReportOutput o;
  o.createPdf = 1;
  o.folder = folder.string();
  o.fileName = (folder / file).string();
  return o;
}

// "JOB_NO:DATE_BILLED:INVOICE_BILLED" of the client's jobs, in job order.
inline std::vector<std::string> billing(const char* client) {
  return rowsOf("SELECT JOB_NO, DATE_BILLED, INVOICE_BILLED FROM inv WHERE CLIENT_CODE = ? ORDER BY JOB_NO",
                {client});
}

}  // namespace vok::test
