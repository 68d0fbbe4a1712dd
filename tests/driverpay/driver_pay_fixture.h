#pragma once
// The small company of the driver pay tests, period ending 11 December 2026 (the last one
// ended 4 December), and a preview and printer that keep each statement's text.
//
// Drivers:
// - 101 Alan, commission, no ABN (PAYG 20 %): jobs 1001 (300.00, one leg), 1002 (221.00,
//   'X' from an earlier run of the period, whose history row is there), 1005 (100.00, a cash job of 80.00
//   + 8.00 GST), 1003 after the period end, 1004 paid last period; extra payment "Waiting bonus" 29.50 (open)
//   and "Old bonus" (paid); extra deduction "Fuel card" 40.00; standing deduction 1 ("Radio Hire") 15.00.
// - 102 Beth, award, ABN and GST, RCTI, fuel levy 10 %, minimum pay 200.00: job 2001
//   (150.00); standing deduction 2 ("Uniform") 10.00.
// - 103 Carl, commission, ABN: job 3001 (50.00); extra deduction "Damage" 120.00.
// - 104 Dora, wage 800.00, no ABN: job 4001.
// - 105 Ed, archived 30 November, with an open line (5001).
// - 106 Fay, current, an open extra payment and no lines.
// - 107 Gus, hourly 30.00 by log-on times, no ABN: job 7001, log days 9 and 10 December.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/report/output_hooks.h"
#include "tests/report/report_pages.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

// The preview answers "print" unless the title holds `refuseTitle`; the printer keeps
// each document's lines (or refuses, when it does not work).
class Printer {
 public:
  Printer() {
    report::setPreviewHook([this](const std::vector<std::string>&, const std::string& title) {
      return refuseTitle.empty() || title.find(refuseTitle) == std::string::npos;
    });
    report::setPrintHook([this](const std::vector<std::string>& files, const std::string& title) {
      if (!printerWorks) return false;
      ++prints;
      titles.push_back(title);
      std::string text;
      int lines = 0;
      for (const auto& f : files) {
        text += joined(pageLines(f)) + "\f\n";
        report::Page page;
        if (report::readPageFile(f, page))
          for (const auto& r : page.records) lines += r.kind == report::RecordKind::Line;
      }
      documents.push_back(text);
      rules.push_back(lines);
      if (const char* look = std::getenv("VOK_REPORT_LOOK"))  // kept to be looked at
        report::drawPagesToPdf(files, look + ("/statement" + std::to_string(prints) + ".pdf"));
      return true;
    });
  }
  ~Printer() {
    report::setPreviewHook(nullptr);
    report::setPrintHook(nullptr);
  }
  std::string refuseTitle;
  bool printerWorks = true;
  int prints = 0;
  std::vector<std::string> titles, documents;
  std::vector<int> rules;  // the rules drawn on each document
};

inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// The first column of the first row ("" when none), NULL as "NULL".
inline std::string scalar(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  if (!st.run(sql, params) || !st.fetch()) return {};
  return st.text(1).value_or("NULL");
}

// Every row of `sql`, columns joined by "|", one line each.
inline std::string rows(const std::string& sql) {
  db::Statement st;
  std::string all;
  if (!st.run(sql)) return "failed: " + st.error().message;
  int n = st.columnCount();
  while (st.fetch()) {
    for (int i = 1; i <= n; ++i) all += (i > 1 ? "|" : "") + st.text(i).value_or("NULL");
    all += "\n";
  }
  return all;
}

class DriverPayCompany : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    emptyTables({"CONTROL", "DRIVFILE", "INV", "INV_DRIV", "INV_FOJ", "DRIVLOG", "DRIVHIST", "AUXPAY",
                 "AUXDED", "PENDSUM", "BRANCHES", "CONFIG"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, ABN, DRIV_PEND, LAST_DRIV_PEND, PAYG_PERCENT, GST_PERCENT1, "
        "GST_START_DATE1, DRIV_DED1, DRIV_DED2) VALUES (1, 'Varno Couriers', '11 222 333 444', '2026-12-11', "
        "'2026-12-04', 20.00, 10.00, '2000-07-01', 'Radio Hire', 'Uniform')");
    exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, PAY_CODE, PAY_RATE, MINIMUM_PAY, FUEL_RATE, ABN, "
        "GST_REGISTERED, RCTI, PER_DED1, PER_DED2, LOGFILE_HOURS_TO_USE, START_DATE, END_DATE) VALUES "
        "(101, 'Alan Commission', 'C', 0, 0, 0, '', 0, 0, 15.00, 0, 'LOG', '2020-01-01', NULL),"
        "(102, 'Beth Award', 'A', 0, 200.00, 10.00, '51 824 753 556', 1, 1, 0, 10.00, 'LOG', '2020-01-01', "
        "NULL),"
        "(103, 'Carl Owing', 'C', 0, 0, 0, '12 345 678 901', 0, 0, 0, 0, 'LOG', '2020-01-01', NULL),"
        "(104, 'Dora Wage', 'W', 800.00, 0, 0, '', 0, 0, 0, 0, 'LOG', '2020-01-01', NULL),"
        "(105, 'Ed Gone', 'C', 0, 0, 0, '', 0, 0, 0, 0, 'LOG', '2020-01-01', '2026-11-30'),"
        "(106, 'Fay Idle', 'C', 0, 0, 0, '', 0, 0, 0, 0, 'LOG', '2020-01-01', NULL),"
        "(107, 'Gus Hourly', 'H', 30.00, 0, 0, '', 0, 0, 0, 0, 'LOG', '2020-01-01', NULL)");
    exec(
        "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, FR_LOC, TO_LOC, SERVICE, LEG_KM, ITEMS, WEIGHT, "
        "INV_CHG, "
        "GST_AMT) VALUES "
        "(1001, '2026-12-08', 'ACME', 'Sydney', 'Parramatta', 'OVN', 12, 2, 4.5, 60.00, 6.00),"
        "(1002, '2026-12-10', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(1003, '2026-12-12', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(1004, '2026-12-01', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(1005, '2026-12-09', 'ACME', 'Sydney', 'Botany', 'STD', 9, 1, 2.0, 80.00, 8.00),"
        "(2001, '2026-12-09', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(3001, '2026-12-09', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(4001, '2026-12-09', 'ACME', 'Sydney', 'Sydney', 'STD', 0, 0, 0, 30.00, 3.00),"
        "(5001, '2026-12-09', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00),"
        "(7001, '2026-12-09', 'ACME', 'Sydney', 'Ryde', 'STD', 5, 1, 1.0, 30.00, 3.00)");
    exec(
        "INSERT INTO inv_foj (JOB_NO, POSITION, SERVICE, TO_LOC, WEIGHT, ITEMS, LEG_KM) VALUES "
        "(1001, 3, 'OVN', 'Penrith', 1.0, 1, 30)");
    exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, PERIOD_PAID, PAY_OVERRIDE, "
        "CASH_CODE_FLAG) "
        "VALUES "
        "(1001, 101, '', '2026-12-08', NULL, 300.00, 0),"
        "(1002, 101, 'X', '2026-12-10', '2026-12-11', 221.00, 0),"
        "(1003, 101, '', '2026-12-12', NULL, 50.00, 0),"
        "(1004, 101, 'P', '2026-12-01', '2026-12-04', 70.00, 0),"
        "(1005, 101, '', '2026-12-09', NULL, 100.00, 1),"
        "(2001, 102, '', '2026-12-09', NULL, 150.00, 0),"
        "(3001, 103, '', '2026-12-09', NULL, 50.00, 0),"
        "(4001, 104, '', '2026-12-09', NULL, 99.00, 0),"
        "(5001, 105, '', '2026-12-09', NULL, 40.00, 0),"
        "(7001, 107, '', '2026-12-09', NULL, 0, 0)");
    exec(
        "INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD, PER_GROSS, PER_NETT) VALUES "
        "(101, '2026-12-04', 70.00, 56.00), (101, '2026-12-11', 221.00, 180.00)");
    exec(
        "INSERT INTO auxpay (REC_NO, DRIVER_CODE, STATUS, PERIOD_PAID, PAY_AMT, PAY_DESCR) VALUES "
        "(1, 101, 'A', NULL, 29.50, 'Waiting bonus'),"
        "(2, 101, 'P', '2026-12-04', 999.00, 'Old bonus'),"
        "(3, 106, 'A', NULL, 10.00, 'Fay bonus')");
    exec(
        "INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, PERIOD_DEDUCTED, DED_AMT, DED_DESCR) VALUES "
        "(1, 101, 'A', NULL, 40.00, 'Fuel card'),"
        "(2, 103, 'A', NULL, 120.00, 'Damage')");
    exec(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, LOG_ON, LOG_OFF, TIME_NOT_WORKING) VALUES "
        "(107, '2026-12-09', '08:00:00', '16:30:00', '00:30:00'),"
        "(107, '2026-12-10', '09:00:00', '09:00:00', NULL),"
        "(107, '2026-12-04', '09:00:00', '17:00:00', NULL)");
  }

  // The driver's history row of the period ending 11 December: gross, GST, tax, tax
  // percent, fuel levy, deductions 1 and 2, extra deductions, nett.
  static std::string history(int driver, const char* period = "2026-12-11") {
    return scalar(
        "SELECT CONCAT_WS('|', PER_GROSS, GST_AMT, PER_TAX, TAX_PER, FUEL_AMT, PER_DED1, PER_DED2, "
        "AUX_DEDUCTIONS, "
        "PER_NETT) FROM drivhist WHERE DRIVER_CODE = ? AND PAY_PERIOD = ?",
        {driver, period});
  }
  static std::string lineStatus(int job, int driver) {
    return scalar(
        "SELECT CONCAT(STATUS, '|', IFNULL(PERIOD_PAID, '')) FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE "
        "= ?",
        {job, driver});
  }
  static std::string summary(const char* date) {
    return rows(std::string("SELECT SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT FROM pendsum WHERE TYPE = 'D' AND "
                            "PEND_DATE = '") +
                date + "' ORDER BY SEQ");
  }
  // Everything the pay cycle writes.
  static std::string snapshot() {
    return rows("SELECT * FROM control") + rows("SELECT * FROM inv_driv ORDER BY JOB_NO, DRIVER_CODE") +
           rows("SELECT * FROM auxpay ORDER BY REC_NO") + rows("SELECT * FROM auxded ORDER BY REC_NO") +
           rows("SELECT * FROM drivhist ORDER BY DRIVER_CODE, PAY_PERIOD") +
           rows("SELECT * FROM pendsum ORDER BY PEND_DATE, SEQ") +
           rows("SELECT * FROM drivfile ORDER BY DRIVER_CODE, REC_ID");
  }
};

}  // namespace vok::test
