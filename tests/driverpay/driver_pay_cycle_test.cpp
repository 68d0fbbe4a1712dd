// The driver pay cycle on a small company: the pay statements of a period (figures
// worked out by hand below), what they record and only when they went to the printer,
// the driver period end that closes exactly that, and the next period's statement that
// takes the carried-forward debt.
#include <gtest/gtest.h>

#include <optional>

#include "accounts/driverpay/driver_pay.h"
#include "accounts/driverpay/driver_pay_invariants.h"
#include "accounts/driverpay/driver_statement.h"
#include "platform/db/statement.h"
#include "platform/ui/rights.h"
#include "services/pricing/sql_rows.h"
#include "tests/driverpay/driver_pay_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
using test::DriverPayCompany;
using test::exec;
using test::Printer;
using test::scalar;

static auto* const driverPayCycleTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("driverpay_cycle"));

namespace {

// A total line as printed: the description cut at 40 characters, then the amount.
std::string totalLine(std::string description, const std::string& amount) {
  description = description.substr(0, 40);
  description.erase(description.find_last_not_of(' ') + 1);
  return description + " | " + amount;
}

class DriverPayCycle : public DriverPayCompany {
 protected:
  // Runs "Print Driver Statements" over `from`..`to`; with `cancelAfter` the progress
  // window of the statement after that many prints is cancelled.
  struct Run {
    int from = 0, to = 0;
    bool preview = true;
    const Printer* cancelWhen = nullptr;
    int cancelAfter = -1;
    bool answerPrinterMessage = false;
    bool excludeHourly = false;
  };
  void printStatements(Run r) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    if (r.cancelWhen)
      s.dismissAlways([&r](const ui::Window& w) {
        return w.title != "Print Driver Statements" && r.cancelWhen->prints >= r.cancelAfter;
      });
    if (r.answerPrinterMessage) s.answerAlways("The report could not be sent to a printer.", Button::Ok);
    if (r.from) s.type("FR_DRIVER", std::to_string(r.from));
    if (r.to) s.type("TO_DRIVER", std::to_string(r.to));
    if (r.preview) s.press("REPORT_PREVIEW");
    if (r.excludeHourly) s.press("EXCLUDE_HOURLY_DRIVERS");
    s.type("MSG1", "Please check your ABN");
    s.press("Print").idle(8000ms);
    PRINTDRIVERSTMNTSEL();
    ui::setEventSource(&script);
    for (const auto& p : s.problems())
      if (p.find("script ended") == std::string::npos) ADD_FAILURE() << p;
  }
  void printStatements(int from = 0) { printStatements(Run{.from = from}); }
  void closePeriod() {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Driver Period End"); }).press("OK");
    PERIODENDFORDRIVERS();
    ui::setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
};

}  // namespace

TEST_F(DriverPayCycle, StatementsPrintTheHandWorkedFigures) {
  Printer out;
  printStatements();
  // Drivers 101, 102, 103, 104 and 107 have open lines; 105 is archived, 106 has none.
  ASSERT_EQ(out.titles.size(), 5u) << ::testing::PrintToString(out.titles);
  EXPECT_EQ(out.titles[0], "DRIVER STATEMENT - Pay Period 11-12-2026 - Driver 101");
  EXPECT_EQ(out.titles[1], "RECIPIENT CREATED TAX INVOICE - Pay Period 11-12-2026 - Driver 102");
  const std::string alan = out.documents[0];
  // Jobs 1001, 1002 ('X' from an earlier run of the period) and the cash job 1005; 1003
  // is after the period end and 1004 paid.
  EXPECT_NE(alan.find("08-12-26 | 1001 | Sydney | Parramatta | 12 | 4.5 | OVN | 2 | 300.00"),
            std::string::npos)
      << alan;
  EXPECT_NE(alan.find("On to: | Penrith | 30 | 1.0 | OVN | 1"), std::string::npos) << alan;
  EXPECT_NE(alan.find("| 1002 |"), std::string::npos);
  EXPECT_NE(alan.find("| 1005 |"), std::string::npos);
  EXPECT_EQ(alan.find("| 1003 |"), std::string::npos);
  EXPECT_EQ(alan.find("| 1004 |"), std::string::npos);
  // 300.00 + 221.00 + 100.00 = 621.00; with the bonus 29.50: 650.50; PAYG 20 % = 130.10,
  // kept in whole dollars: 130; cash kept 80.00 + 8.00; nett 650.50 - 130 - 88 - 15 - 40.
  for (const std::string& line : std::vector<std::string>{
           totalLine("Gross Payment for the period  . . . . . . . . .", "621.00"), "Waiting bonus | 29.50",
           totalLine("Less PAYG Tax (at 20.00%) . . . . . . . . . . .", "-130.00"),
           totalLine("Less Cash Kept from cash jobs . . . . . .", "-88.00"),
           totalLine("Radio Hire . . . . . . . . . . . . . . . . . . .", "-15.00"), "Fuel card | -40.00",
           totalLine("Net Payment Amount  . . . . . . . . . . . . . .", "377.50"), "Please check your ABN"})
    EXPECT_NE(alan.find(line), std::string::npos) << line << "\n" << alan;
  EXPECT_EQ(alan.find("Old bonus"), std::string::npos);
  // The heading's rule, the rule under the jobs, and the net payment between two rules.
  EXPECT_EQ(out.rules[0], 4);
  // Beth: 150.00 topped up to 200.00, fuel 10 % 20.00, GST 10 % of 220.00, less uniform.
  const std::string beth = out.documents[1];
  for (const std::string& line :
       std::vector<std::string>{totalLine("Top Up for guaranteed amount . . . . . . . . .", "50.00"),
                                totalLine("Fuel Levy . . . . .  . . . . . . . . . . . . .", "20.00"),
                                totalLine("Plus GST for this period . . . . . . .", "22.00"), "Uniform",
                                totalLine("Net Payment Amount  . . . . . . . . . . . . . .", "232.00")})
    EXPECT_NE(beth.find(line), std::string::npos) << line << "\n" << beth;
  EXPECT_EQ(beth.find("PAYG"), std::string::npos);
  // Carl: 50.00 less a 120.00 deduction comes out negative and is printed as it is.
  EXPECT_NE(out.documents[2].find(totalLine("Net Payment Amount  . . . . . . . . . . . . . .", "-70.00")),
            std::string::npos)
      << out.documents[2];
  // Dora's wage: the job prints with an empty pay column, the gross is the wage.
  const std::string dora = out.documents[3];
  EXPECT_NE(dora.find("| 4001 | Sydney | Sydney | 0 | 0.0 | STD | 0"), std::string::npos) << dora;
  EXPECT_NE(dora.find(totalLine("Gross Payment for the period  . . . . . . . . .", "800.00")),
            std::string::npos);
  EXPECT_NE(dora.find(totalLine("Net Payment Amount  . . . . . . . . . . . . . .", "640.00")),
            std::string::npos);
  // Gus by the hour: 08:00 to 16:30 less 00:30 off is 8 hours at 30.00; the second day
  // stops where it starts and pays nothing.
  const std::string gus = out.documents[4];
  EXPECT_NE(gus.find("09-12-26 | 08:00 | 16:30 | 00:30 | 08:00 | 30.00 | 240.00"), std::string::npos) << gus;
  EXPECT_NE(gus.find("10-12-26 | 09:00 | 09:00 | 30.00 | 0.00"), std::string::npos) << gus;
  EXPECT_NE(gus.find(totalLine("Net Payment Amount  . . . . . . . . . . . . . .", "192.00")),
            std::string::npos)
      << gus;

  // What the statements recorded.
  EXPECT_EQ(history(101), "650.50|0.00|130.00|20.00|0.00|15.00|0.00|40.00|377.50");
  EXPECT_EQ(history(102), "220.00|22.00|0.00|0.00|20.00|0.00|10.00|0.00|232.00");
  EXPECT_EQ(history(103), "50.00|0.00|0.00|0.00|0.00|0.00|0.00|120.00|-70.00");
  EXPECT_EQ(history(104), "800.00|0.00|160.00|20.00|0.00|0.00|0.00|0.00|640.00");
  EXPECT_EQ(history(107), "240.00|0.00|48.00|20.00|0.00|0.00|0.00|0.00|192.00");
  EXPECT_EQ(history(105), "");
  EXPECT_EQ(history(106), "");
  EXPECT_EQ(lineStatus(1001, 101), "X|2026-12-11");
  EXPECT_EQ(lineStatus(1002, 101), "X|2026-12-11");
  EXPECT_EQ(lineStatus(1003, 101), "|");
  EXPECT_EQ(lineStatus(1004, 101), "P|2026-12-04");
  EXPECT_EQ(lineStatus(5001, 105), "|");
  EXPECT_EQ(scalar("SELECT CONCAT(STATUS, '|', IFNULL(PERIOD_PAID, '')) FROM auxpay WHERE REC_NO = 1"),
            "A|2026-12-11");
  EXPECT_EQ(scalar("SELECT CONCAT(STATUS, '|', IFNULL(PERIOD_DEDUCTED, '')) FROM auxded WHERE REC_NO = 1"),
            "A|2026-12-11");
  EXPECT_EQ(scalar("SELECT CONCAT(START_WORK, '-', STOP_WORK) FROM drivlog WHERE DRIVER_CODE = 107 AND "
                   "LOG_DATE = '2026-12-09'"),
            "08:00:00.00-16:30:00.00");
  EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty())
      << ::testing::PrintToString(driverpay::driverPayInvariantFaults());
}

TEST_F(DriverPayCycle, ASecondRunReplacesTheFirstAndPaysNothingTwice) {
  Printer out;
  printStatements(101);
  printStatements(101);
  ASSERT_EQ(out.titles.size(), 2u);
  EXPECT_EQ(out.documents[0], out.documents[1]);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM drivhist WHERE DRIVER_CODE = 101 AND PAY_PERIOD = '2026-12-11'"),
            "1");
  EXPECT_EQ(history(101), "650.50|0.00|130.00|20.00|0.00|15.00|0.00|40.00|377.50");
  // A line the first run stamped that has since moved past the period end goes back to
  // open; the second run neither prints nor stamps it.
  exec("UPDATE inv_driv SET JOB_DATE = '2026-12-14' WHERE JOB_NO = 1002");
  printStatements(101);
  EXPECT_EQ(lineStatus(1002, 101), "|");
  EXPECT_EQ(history(101), "429.50|0.00|85.00|20.00|0.00|15.00|0.00|40.00|201.50");
  EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty());
}

TEST_F(DriverPayCycle, AStatementNotPrintedRecordsNothing) {
  // The preview of Beth's statement is closed without printing, and Cancel on the
  // progress of the fourth statement ends the run: Alan and Carl are recorded, nobody
  // else.
  Printer out;
  out.refuseTitle = "Driver 102";
  printStatements(Run{.cancelWhen = &out, .cancelAfter = 2});
  EXPECT_EQ(out.prints, 2);
  EXPECT_NE(history(101), "");
  EXPECT_EQ(history(102), "");
  EXPECT_NE(history(103), "");
  EXPECT_EQ(history(104), "");
  EXPECT_EQ(history(107), "");
  EXPECT_EQ(lineStatus(2001, 102), "|");
  EXPECT_EQ(lineStatus(4001, 104), "|");
  EXPECT_EQ(lineStatus(1002, 101), "X|2026-12-11");
  EXPECT_EQ(scalar("SELECT START_WORK FROM drivlog WHERE DRIVER_CODE = 107 AND LOG_DATE = '2026-12-09'"),
            "NULL");
  EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty());
}

TEST_F(DriverPayCycle, APrinterThatRefusesRecordsNothing) {
  Printer out;
  out.printerWorks = false;
  printStatements(Run{.from = 101, .preview = false, .answerPrinterMessage = true});
  EXPECT_EQ(history(101), "221.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|180.00");  // the earlier run's
  EXPECT_EQ(lineStatus(1001, 101), "|");
}

TEST_F(DriverPayCycle, ThePeriodEndClosesExactlyWhatTheStatementsPaid) {
  Printer out;
  printStatements();
  // Written after the statements: not on them, so not closed with them.
  exec(
      "INSERT INTO auxpay (REC_NO, DRIVER_CODE, STATUS, PAY_AMT, PAY_DESCR) VALUES (50, 101, 'A', 5.00, "
      "'Late')");
  exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, PAY_OVERRIDE) VALUES (1006, 101, '', "
      "'2026-12-10', 12.00)");
  // Ed's statement history of an earlier run, but Ed was archived since.
  exec(
      "INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD, PER_GROSS, PER_NETT) VALUES (105, '2026-12-11', 999, "
      "999)");
  closePeriod();
  EXPECT_EQ(scalar("SELECT CONCAT(LAST_DRIV_PEND, '|', DRIV_PEND) FROM control"), "2026-12-11|2026-12-18");
  for (auto [job, driver] :
       {std::pair{1001, 101}, {1002, 101}, {1005, 101}, {2001, 102}, {3001, 103}, {4001, 104}, {7001, 107}})
    EXPECT_EQ(lineStatus(job, driver), "P|2026-12-11") << job;
  EXPECT_EQ(lineStatus(1006, 101), "|");
  EXPECT_EQ(lineStatus(1003, 101), "|");
  EXPECT_EQ(scalar("SELECT STATUS FROM auxpay WHERE REC_NO = 1"), "P");
  EXPECT_EQ(scalar("SELECT STATUS FROM auxpay WHERE REC_NO = 50"), "A");
  EXPECT_EQ(scalar("SELECT STATUS FROM auxpay WHERE REC_NO = 3"), "A");  // Fay's, never on a statement
  EXPECT_EQ(scalar("SELECT STATUS FROM auxded WHERE REC_NO = 1"), "P");
  // Carl's -70.00 is carried as an open extra payment of the nett; his history stays.
  EXPECT_EQ(
      scalar("SELECT CONCAT(STATUS, '|', PAY_AMT, '|', PAY_DESCR, '|', IFNULL(PERIOD_PAID, 'none')) FROM "
             "auxpay WHERE DRIVER_CODE = 103"),
      "A|-70.00|CARRIED F/WD FROM 11-12-26|none");
  EXPECT_EQ(history(103), "50.00|0.00|0.00|0.00|0.00|0.00|0.00|120.00|-70.00");
  // The summary: 650.50 + 220.00 + 50.00 + 800.00 + 240.00 gross; Ed's row is left out.
  const std::string dots = " ...............................";
  auto cut40 = [](std::string t) { return t.substr(0, 40); };
  EXPECT_EQ(summary("2026-12-11"),
            "1|B|Gross Pay ......................|1960.50\n"
            "2||GST Paid .......................|22.00\n"
            "3|B|PAYG Tax deducted ..............|338.00\n"
            "4||" +
                cut40("Radio Hire" + dots) +
                "|15.00\n"
                "5||" +
                cut40("Uniform" + dots) +
                "|10.00\n"
                "6||" +
                cut40("Other Deductions" + dots) +
                "|160.00\n"
                "7|B|Nett Period Pay ................|1371.50\n");
  EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty())
      << ::testing::PrintToString(driverpay::driverPayInvariantFaults());

  // The next period: Carl's new job pays 100.00 less the 70.00 he owes.
  exec(
      "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, FR_LOC, TO_LOC, SERVICE) VALUES (3002, '2026-12-15', "
      "'ACME', 'Sydney', 'Sydney', 'STD')");
  exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, PAY_OVERRIDE) VALUES (3002, 103, '', "
      "'2026-12-15', 100.00)");
  printStatements(103);
  EXPECT_NE(out.documents.back().find("CARRIED F/WD FROM 11-12-26 | -70.00"), std::string::npos)
      << out.documents.back();
  EXPECT_EQ(
      scalar("SELECT CONCAT(PER_GROSS, '|', PER_NETT) FROM drivhist WHERE DRIVER_CODE = 103 AND PAY_PERIOD "
             "= '2026-12-18'"),
      "30.00|30.00");
  closePeriod();
  EXPECT_EQ(scalar("SELECT STATUS FROM auxpay WHERE DRIVER_CODE = 103"), "P");
  EXPECT_EQ(scalar("SELECT CONCAT(LAST_DRIV_PEND, '|', DRIV_PEND) FROM control"), "2026-12-18|2026-12-25");
  EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty());
}

// A period whose nett comes out at exactly nothing owes nothing: no extra payment is
// carried forward (Carl: 50.00 of pay, 50.00 of damage deducted).
TEST_F(DriverPayCycle, ANettOfExactlyNothingIsNotCarriedForward) {
  Printer out;
  exec("UPDATE auxded SET DED_AMT = 50.00 WHERE REC_NO = 2");
  printStatements(103);
  ASSERT_EQ(scalar("SELECT PER_NETT FROM drivhist WHERE DRIVER_CODE = 103 AND PAY_PERIOD = '2026-12-11'"),
            "0.00");
  closePeriod();
  EXPECT_EQ(lineStatus(3001, 103), "P|2026-12-11");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM auxpay WHERE DRIVER_CODE = 103"), "0");
}

TEST_F(DriverPayCycle, ARefusalHalfWayLeavesThePeriodAsItWas) {
  Printer out;
  printStatements();
  const std::string before = snapshot();
  // The server refuses the third summary line, after every driver was updated.
  exec(
      "CREATE TRIGGER refuse_summary BEFORE INSERT ON pendsum FOR EACH ROW BEGIN IF NEW.SEQ = 3 THEN SIGNAL "
      "SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
  std::string why;
  EXPECT_FALSE(driverpay::closeDriverPeriod(Date::fromYmd(2026, 12, 11), Date::fromYmd(2026, 12, 18), why));
  EXPECT_NE(why, "");
  exec("DROP TRIGGER refuse_summary");
  EXPECT_EQ(snapshot(), before);
  // Refused outright: no next date, a next date not after the period, a stale period.
  for (auto [period, next] : {std::pair{Date::fromYmd(2026, 12, 11), Date()},
                              {Date::fromYmd(2026, 12, 11), Date::fromYmd(2026, 12, 11)},
                              {Date::fromYmd(2026, 12, 4), Date::fromYmd(2026, 12, 18)}}) {
    EXPECT_FALSE(driverpay::closeDriverPeriod(period, next, why));
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(driverpay::closeDriverPeriod(Date::fromYmd(2026, 12, 11), Date::fromYmd(2026, 12, 18), why))
      << why;
  // A second run for the same period finds it closed.
  EXPECT_FALSE(driverpay::closeDriverPeriod(Date::fromYmd(2026, 12, 11), Date::fromYmd(2026, 12, 25), why));
}

TEST_F(DriverPayCycle, RightsGuardTheWrites) {
  struct NoUpdate : ui::RightsProvider {
    std::uint32_t allowed(std::string_view) override { return ui::kAccessRight; }
    void editRights(std::string_view, std::string_view) override {}
  } noUpdate;
  ui::setRightsProvider(&noUpdate);
  Printer out;
  {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_TRUE(w["Print"].disabled); }).press("Cancel");
    PRINTDRIVERSTMNTSEL();
    s.check([](ui::Window& w) { EXPECT_TRUE(w["OK"].disabled); }).press("Cancel");
    PERIODENDFORDRIVERS();
  }
  ui::setEventSource(&script);
  ui::setRightsProvider(nullptr);
  EXPECT_EQ(out.prints, 0);
  EXPECT_EQ(scalar("SELECT DRIV_PEND FROM control"), "2026-12-11");
}

TEST_F(DriverPayCycle, ALinePaidWhileTheStatementPrintedRecordsNothing) {
  ASSERT_TRUE(services::readFirst(ACCESS_CONTROL, "SELECT * FROM control WHERE REC_NO = 1", {}));
  const dict::CONTROL_Record control = CONTROL;
  ASSERT_TRUE(services::readFirst(ACCESS_DRIVFILE, "SELECT * FROM drivfile WHERE DRIVER_CODE = 101", {}));
  const auto statement = driverpay::prepareStatement(DRIVFILE, control);
  exec("UPDATE inv_driv SET STATUS = 'P' WHERE JOB_NO = 1001");
  const std::string before = snapshot();
  std::string why;
  EXPECT_FALSE(driverpay::recordStatement(statement, why));
  EXPECT_NE(why.find("Job 1001"), std::string::npos) << why;
  EXPECT_EQ(snapshot(), before);
  // An extra payment removed meanwhile stops it too.
  exec("UPDATE inv_driv SET STATUS = '' WHERE JOB_NO = 1001");
  exec("DELETE FROM auxpay WHERE REC_NO = 1");
  const std::string before2 = snapshot();
  EXPECT_FALSE(driverpay::recordStatement(statement, why));
  EXPECT_NE(why.find("Extra payment 1"), std::string::npos) << why;
  EXPECT_EQ(snapshot(), before2);
}

TEST_F(DriverPayCycle, HourlyDriversCanBeLeftOutAndARangeOfDrivers) {
  Printer out;
  printStatements(Run{.from = 103, .to = 107, .excludeHourly = true});
  ASSERT_EQ(out.titles.size(), 2u) << ::testing::PrintToString(out.titles);
  EXPECT_NE(out.titles[0].find("Driver 103"), std::string::npos);
  EXPECT_NE(out.titles[1].find("Driver 104"), std::string::npos);
  EXPECT_EQ(history(107), "");
  EXPECT_EQ(history(101), "221.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|180.00");  // outside the range
}
