/*
 * Holds the same data twice: as rows that loadTransferFixture() inserts and as the text constants
 * those rows must turn into, so a change to one side needs the same change on the other. A test
 * loads the rows, runs the export into a TransferFolder, then compares bytesOf() with a header
 * constant followed by its line constants, and checks filesIn() and markedJobs() for what was left
 * behind. The SQL helpers need a default database connection to be set up beforehand.
 */
#pragma once
// What the transfer tests share: a small fixture of jobs (two that go, five that never
// go), one job's leg, extra charges and driver, statements and driver log-on days, the
// lines each must give (worked out by hand from the rows), and a scratch transfer folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

namespace fs = std::filesystem;

// A failed ASSERT leaves only this function: the test is marked as failed, but the caller carries
// on with its next statement.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// A missing file gives the same empty string as an empty one, so a test that cares has to check
// that the file exists.
inline std::string bytesOf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Sorted because a directory is read in no fixed order. Subfolders are listed by name but not
// entered, which is how a leftover staging folder shows up. A folder that is gone gives an empty
// list instead of an exception.
inline std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Fields joined as the files join them, with the line end.
inline std::string line(const std::vector<std::string>& fields) {
  std::string out;
  // Empty fields keep their place: "a", "" and "b" give "a~~b" and the line end, so n fields
  // always carry n - 1 separators.
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "~" : "") + fields[i];
  return out + "\r\n";
}

// The job numbers marked 'TALMER', in order.
inline std::vector<long long> markedJobs() {
  db::Statement st;
  std::vector<long long> out;
  // Job 107 is loaded with this class, so the list is 107 alone before a run and 101, 102, 107
  // after the jobs were sent.
  EXPECT_TRUE(st.run("SELECT JOB_NO FROM inv WHERE JOB_CLASS = 'TALMER' ORDER BY JOB_NO"));
  while (st.fetch()) out.push_back(st.integer(1).value_or(0));
  return out;
}

// DATE_BILLED stands here twice, as columns 41 and 46 of 47, so each job line carries that date in
// both places.
inline const std::string kJobHeader =
    "BRANCH~CLIENT_CODE~BOOKED_BY~BOOKED_VIA~JOB_DATE~JOB_NO~TIME_READY~DELIVER_BY_TIME~TIME_DESPATCHED~"
    "TIME_ACCEPTED~TIME_PICKED_UP~TIME_DELIVERED~DATE_DELIVERED~POD_NAME~SERVICE~FR_LOC~FR_DET1~FR_DET2~FR_"
    "DET3~"
    "FR_DET4~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~REFERENCE~ORDER_NO~COST_CENTRE~WEIGHT~"
    "AIRFREIGHT_WEIGHT~CUBIC~ITEMS~KM~INV_CHG~GST_AMT~FUEL_SURCHARGE_AMT~TOLL_CHG~WAITING_TIME_CHG~INS_AMT~"
    "DATE_BILLED~DATE_CREATED~TIME_CREATED~WAIT_TIME~HIRE_TIME~DATE_BILLED~INVOICE_BILLED\r\n";
inline const std::string kLegHeader =
    "JOB_NO~POD_NAME~SERVICE~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~TO_DATE~TO_TIME~WEIGHT~CUBIC~"
    "ITEMS~WAIT_TIME~HIRE_TIME~GOODS_COND\r\n";
inline const std::string kChargeHeader = "JOB_NO~CHARGE_AMT~COST_AMT~DESCRIPTION\r\n";
inline const std::string kDriverHeader = "JOB_NO~DRIVER_CODE~PAY_OVERRIDE\r\n";
inline const std::string kStatementHeader =
    "CLIENT_CODE~STMNT_DATE~STMNT_NO~STMNT_AMT~STMNT_AMT_OS~GST_CHARGES~GST_CREDITS~ADMIN_CHARGE~FUEL_CHARGE~"
    "CC_CHARGE~TOLL_CHARGE\r\n";
inline const std::string kDriverLogHeader = "BRANCH~DRIVER_CODE~LOG_DATE~LOG_ON~LOG_OFF\r\n";

// Job 101: the first day that counts, a class that is not 'TALMER', a "~" in an
// address (written as "-", so no column shifts), leading blanks, five past eight, half
// an hour's wait.
inline const std::string kJob101 =
    line({"SYD",        "ACME",       "ANNE",   "P",     "2012-02-06", "101",          "8:05", "14:30",
          "",           "",           "",       "15:10", "2012-02-07", "J SMITH",      "EXP",  "SYDNEY",
          "Acme - Co",  "",           "",       "",      "PARRAMATTA", "  Lead blank", "",     "",
          "",           "D",          "R1",     "",      "",           "12.5",         "0.0",  "0.125",
          "3",          "25",         "123.45", "12.35", "1.50",       "0.00",         "0.00", "0.00",
          "2012-02-29", "2012-02-06", "7:00",   "0:30",  "",           "2012-02-29",   "5001"});
// Job 102: billed by the period end, nothing but its dates and codes.
inline const std::string kJob102 = line(
    {"MEL",  "ZED",  "",     "",     "2020-01-01", "102", "",    "",      "",  "",           "",     "",
     "",     "",     "",     "",     "",           "",    "",    "",      "",  "",           "",     "",
     "",     "",     "",     "",     "",           "0.0", "0.0", "0.000", "0", "0",          "0.00", "0.00",
     "0.00", "0.00", "0.00", "0.00", "2020-01-31", "",    "",    "",      "",  "2020-01-31", "0"});
// The row's 4, 0.5 and 01:15:00 become "4.0", "0.500" and "1:15". HIRE_TIME is not set in the row
// and stays blank, and POSITION has no column in the file.
inline const std::string kLeg101 = line({"101", "K LEE", "EXP", "RYDE", "Depot", "", "", "", "P",
                                         "2012-02-07", "9:00", "4.0", "0.500", "1", "1:15", "", "Good"});
// Each description is followed by one double quote with no opening one. The trailing blanks of
// "Tail lift" are dropped before it, and the empty description of the second charge leaves the
// quote alone.
inline const std::string kCharges101 = "101~15.00~10.00~Tail lift\"\r\n101~2.50~0.00~\"\r\n";
// The row's TRUCK_REG has no column here, and 12.5 is written with two decimals.
inline const std::string kDriver101 = "101~7~12.50\r\n";
// Only the statement of 2012-02-29 is expected; the one loaded for 2012-01-31 must stay out.
// Amounts the row leaves unset, such as GST_CREDITS, come out as 0.00.
inline const std::string kStatement = "ACME~2012-02-29~5001~135.80~135.80~12.35~0.00~0.00~1.50~0.00~0.00\r\n";
// Unlike the job lines, which write 8:05, this file keeps the leading zero and the seconds. The
// log-on day of 2012-01-01 is loaded as well and must not appear.
inline const std::string kDriverLog = "SYD~7~2012-02-06~08:05:00~17:00:00\r\n";

// Emptying the tables first lets a test call this again half-way to get back to the starting
// state, with only job 107 marked. SYSTABLE is emptied and gets no rows, so a test can check that
// a run adds none. The table owed_effect is not touched here; tests that depend on it clear it
// themselves.
inline void loadTransferFixture() {
  emptyTables({"INV", "INV_FOJ", "INV_ADDC", "INV_DRIV", "STMNT", "DRIVLOG", "SYSTABLE"});
  exec(
      "INSERT INTO inv (JOB_NO, BRANCH, CLIENT_CODE, BOOKED_BY, BOOKED_VIA, JOB_DATE, TIME_READY, "
      "DELIVER_BY_TIME, TIME_DELIVERED, DATE_DELIVERED, POD_NAME, SERVICE, FR_LOC, FR_DET1, TO_LOC, TO_DET1, "
      "TO_ACTION, REFERENCE, WEIGHT, CUBIC, ITEMS, KM, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, DATE_BILLED, "
      "DATE_CREATED, TIME_CREATED, WAIT_TIME, INVOICE_BILLED, STATUS, JOB_CLASS) VALUES (101, 'SYD', 'ACME', "
      "'ANNE', 'P', '2012-02-06', '08:05:00', '14:30:00', '15:10:00', '2012-02-07', 'J SMITH', 'EXP', "
      "'SYDNEY', 'Acme ~ Co', 'PARRAMATTA', '  Lead blank', 'D', 'R1', 12.5, 0.125, 3, 25, 123.45, 12.35, "
      "1.5, '2012-02-29', '2012-02-06', '07:00:00', '00:30:00', 5001, 'A', 'Unreachable')");
  // Most columns are left out on purpose, to show how unset values are written: texts and times as
  // blanks, numbers as zeros with their usual decimals, such as "0.0" for the weight and "0.000"
  // for the cubic.
  exec(
      "INSERT INTO inv (JOB_NO, BRANCH, CLIENT_CODE, JOB_DATE, DATE_BILLED, STATUS) VALUES "
      "(102, 'MEL', 'ZED', '2020-01-01', '2020-01-31', 'B')");
  // Never sent: before the first day, not billed, in operations, a quote, sent before.
  exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, DATE_BILLED, STATUS, JOB_CLASS) VALUES "
      "(103, 'ACME', '2012-02-05', '2012-02-29', 'A', ''), (104, 'ACME', '2012-03-01', NULL, 'A', ''), "
      "(105, 'ACME', '2012-03-01', '2012-03-31', '', ''), (106, 'ACME', '2012-03-01', '2012-03-31', 'Q', "
      "''), "
      "(107, 'ACME', '2012-03-01', '2012-03-31', 'B', 'TALMER')");
  exec(
      "INSERT INTO inv_foj (JOB_NO, POSITION, POD_NAME, SERVICE, TO_LOC, TO_DET1, TO_ACTION, TO_DATE, "
      "TO_TIME, "
      "WEIGHT, CUBIC, ITEMS, WAIT_TIME, GOODS_COND) VALUES (101, 3, 'K LEE', 'EXP', 'RYDE', 'Depot', 'P', "
      "'2012-02-07', '09:00:00', 4, 0.5, 1, '01:15:00', 'Good')");
  exec(
      "INSERT INTO inv_addc (JOB_NO, LINE_NO, CHARGE_AMT, COST_AMT, DESCRIPTION) VALUES "
      "(101, 1, 15, 10, 'Tail lift   '), (101, 2, 2.5, 0, '')");
  exec("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, PAY_OVERRIDE, TRUCK_REG) VALUES (101, 7, 12.5, 'ABC123')");
  // The second row of this insert, and of the next one, has an earlier date that keeps it out of
  // the expected files.
  exec(
      "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, GST_CHARGES, "
      "FUEL_CHARGE) "
      "VALUES ('ACME', '2012-02-29', 5001, 135.8, 135.8, 12.35, 1.5), ('ACME', '2012-01-31', 4001, 9, 9, 0, "
      "0)");
  exec(
      "INSERT INTO drivlog (DRIVER_CODE, BRANCH, LOG_DATE, LOG_ON, LOG_OFF) VALUES "
      "(7, 'SYD', '2012-02-06', '08:05:00', '17:00:00'), (7, 'SYD', '2012-01-01', '08:00:00', '16:00:00')");
}

// A scratch transfer folder, named to the run through $VOK_TALMER_FOLDER.
class TransferFolder : public TempFolder {
 public:
  // The variable belongs to the whole process, so the folder made last is the one a run uses, even
  // while an earlier one still exists.
  TransferFolder() : TempFolder("vok-talmer") { ::setenv("VOK_TALMER_FOLDER", path.c_str(), 1); }
  // Runs before the base class deletes the folder, so the variable never names a deleted one on
  // this path. It is cleared, not set back to an outer folder, so a run after an inner folder has
  // ended needs a new TransferFolder.
  ~TransferFolder() { ::unsetenv("VOK_TALMER_FOLDER"); }
};

}  // namespace vok::test
