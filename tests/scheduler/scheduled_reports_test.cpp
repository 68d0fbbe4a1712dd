// Real scheduled runs: due KPI and clients-not-trading rows produce their files, which go
// to a loopback SMTP server; two KPI workbooks of one client made in one second keep
// their own files; a PDF that was not written is not mailed and keeps its schedule, as
// does a workbook whose mail did not go.
#include "integration/scheduler/scheduled_reports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "integration/scheduler/schedule_dates.h"
#include "platform/base/picture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/scheduler/scheduler_fixture.h"
#include "tests/support/killed_after_commit.h"

using namespace vok;
using namespace vok::integration;
namespace fs = std::filesystem;

static auto* const scheduledReportsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("scheduler"));

namespace {

class ScheduledReportRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"SCHEDULE", "SYSTABLE", "CONFIG", "CUSTFILE", "INV", "CONTROL", "OWED_EFFECT"});
    ASSERT_TRUE(smtp.running());
    setting("SmtpDefaultServer", "127.0.0.1");
    setting("SmtpDefaultPort", std::to_string(smtp.port()));
    setting("SmtpDomain", "firm.test");
    setting("SmtpSenderAddress", "office@firm.test");
    setting("voksched sender email address", "reports@firm.test");
    setting("Client KPI in Excel Format", kpiFolder.path().string());
    test::exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, FREQ_OF_BOOKINGS) VALUES ('ALPHA', 'Alpha "
        "Freight', "
        "'A', 7)");
    // Last month's first day is inside the KPI period; thirty days back the client
    // has stopped booking.
    const Date lastMonth = Date::fromYmd(today.year(), today.month(), 1) - 1;
    test::exec(
        "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, SERVICE, INV_CHG) VALUES (1, ?, 'ALPHA', 'EXP', "
        "120.00), (2, ?, 'ALPHA', 'EXP', 80.00)",
        {Date::fromYmd(lastMonth.year(), lastMonth.month(), 1).toSql(), (today - 30).toSql()});
  }
  void setting(const std::string& name, const std::string& value) {
    test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?)", {name, value});
  }
  ReportScheduler scheduler() const {
    return ReportScheduler(
        service::DailyLog(logFolder.path().string(), "SCHEDULED_Jobs_", service::LogDate::Dashed, ".log"),
        runScheduledReport);
  }
  std::string logText() const {
    return test::readFile(
        service::DailyLog(logFolder.path().string(), "SCHEDULED_Jobs_", service::LogDate::Dashed, ".log")
            .pathFor());
  }
  std::vector<std::string> filesIn(const test::ScratchFolder& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::LoopbackSmtp smtp;
  test::ScratchFolder kpiFolder, pdfFolder, logFolder;
  const Date today = Date::today();
};

}  // namespace

TEST_F(ScheduledReportRuns, DueKpiWorkbooksAreWrittenMailedAndMovedOnAMonth) {
  // Two rows of one client due together: their workbooks are made in the same second.
  const auto first =
      test::addSchedule("ClientKpiExcel", "W", today - 1, "06:00:00", "alpha@client.test", "ALPHA");
  const auto second =
      test::addSchedule("ClientKpiExcel", "M", today - 1, "06:00:00", "boss@firm.test", "ALPHA");
  // Rows that cannot run are neither run nor moved on.
  const auto noClient = test::addSchedule("ClientKpiExcel", "M", today - 1, "06:00:00", "x@firm.test", "");
  const auto noAddress = test::addSchedule("ClientKpiExcel", "M", today - 1, "06:00:00", "", "ALPHA");
  const auto other = test::addSchedule("SomethingElse", "M", today - 1, "06:00:00", "x@firm.test", "ALPHA");
  const auto counts = scheduler().cycle(today, Time::now());
  EXPECT_EQ(counts.sent, 2);
  EXPECT_EQ(counts.notRun, 3);
  for (auto id : {noClient, noAddress, other}) EXPECT_EQ(test::nextDateOf(id), (today - 1).toSql()) << id;
  EXPECT_EQ(test::nextDateOf(first), addCalendarMonths(today - 1, 1).toSql());
  EXPECT_EQ(test::nextDateOf(second), addCalendarMonths(today - 1, 1).toSql());

  Date from, last;
  kpiPeriod(today, from, last);
  const auto files = filesIn(kpiFolder);
  ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
  for (const auto& f : files) {
    EXPECT_EQ(f.rfind("ALPHA_KPI_" + formatDate(last, "@D12") + "_", 0), 0u) << f;
    EXPECT_EQ(fs::path(f).extension(), ".xlsx") << f;
  }
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 2u);
  std::vector<std::string> attached;
  for (const auto& mail : mails) {
    EXPECT_NE(mail.header("from").find("reports@firm.test"), std::string::npos) << mail.header("from");
    EXPECT_EQ(mail.header("subject"), "KPI report for: Alpha Freight");
    ASSERT_EQ(mail.parts.size() >= 1, true);
    for (const auto& p : mail.parts)
      if (!p.filename.empty()) {
        attached.push_back(p.filename);
        EXPECT_EQ(p.body, test::readFile((kpiFolder.path() / p.filename).string())) << p.filename;
        EXPECT_EQ(p.body.rfind("PK", 0), 0u);  // a workbook is a zip archive
      }
  }
  std::sort(attached.begin(), attached.end());
  EXPECT_EQ(attached, files);
  const std::string log = logText();
  EXPECT_NE(log.find(": ClientKpiExcel for Account: ALPHA, email to: alpha@client.test\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(": ClientKpiExcel for Account: ALPHA, email to: boss@firm.test\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(": ClientKpiExcel *** schedule record has NO Client Code\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(": ClientKpiExcel for Account: ALPHA *** schedule record has NO Email address\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("SomethingElse"), std::string::npos) << log;
}

TEST_F(ScheduledReportRuns, AKpiWorkbookWhoseMailDidNotGoKeepsItsSchedule) {
  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'SmtpDefaultPort'",
             {std::to_string(test::freeLoopbackPort())});
  const auto row =
      test::addSchedule("ClientKpiExcel", "M", today - 1, "06:00:00", "alpha@client.test", "ALPHA");
  const auto counts = scheduler().cycle(today, Time::now());
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(test::nextDateOf(row), (today - 1).toSql());
  EXPECT_NE(logText().find("FAILED: the e-mail to alpha@client.test did not go"), std::string::npos)
      << logText();
}

TEST_F(ScheduledReportRuns, ClientsNotTradingIsMailedOnlyWhenItsPdfWasWritten) {
  const auto row = test::addSchedule("ClientsNotTrading", "D", today, "00:00:00", "boss@firm.test");
  const auto silent = test::addSchedule("ClientsNotTrading", "D", today, "00:00:00", "");
  // A PDF folder that cannot be made (below a plain file): nothing is written, nothing
  // mailed, and the row stays due.
  { std::ofstream(pdfFolder / "plain-file") << "x"; }
  setting("PDF-Folder", pdfFolder / "plain-file/pdf");
  auto counts = scheduler().cycle(today, Time::fromHms(23, 59, 59));
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(counts.notRun, 1);
  EXPECT_TRUE(smtp.received().empty());
  EXPECT_EQ(test::nextDateOf(row), today.toSql());
  EXPECT_NE(logText().find("Clients Recently Not Trading FAILED: no PDF was written"), std::string::npos)
      << logText();

  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'PDF-Folder'",
             {pdfFolder.path().string()});
  counts = scheduler().cycle(today, Time::fromHms(23, 59, 59));
  EXPECT_EQ(counts.sent, 1);
  EXPECT_EQ(test::nextDateOf(row), (today + 1).toSql());
  EXPECT_EQ(test::nextDateOf(silent), today.toSql());  // no address: never run, never moved
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].header("from").find("reports@firm.test"), std::string::npos);
  EXPECT_NE(mails[0].header("to").find("boss@firm.test"), std::string::npos);
  const auto* pdf = mails[0].attachment("ClientsNotTrading.pdf");
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->body.rfind("%PDF", 0), 0u);
  const std::string log = logText();
  EXPECT_NE(log.find(": Clients Recently Not Trading, email to: boss@firm.test\r\n"), std::string::npos)
      << log;
}

// The server undoes the work that moves a row on (its update raises the deadlock error,
// standing in for real deadlocks): the report is mailed once when a later try commits,
// and never while every try is undone, however many cycles run.
TEST_F(ScheduledReportRuns, AReportIsMailedOnlyOnceItsRowWasMovedOn) {
  setting("PDF-Folder", pdfFolder.path().string());
  struct Case {
    const char* name;
    const char* trigger;  // the body of the trigger on the row's update
    std::size_t mails;
    Date next;
  };
  const std::string deadlock =
      "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get "
      "lock'";
  const Case cases[] = {
      {"every try undone", "BEGIN %s; END", 0, today},
      {"first try undone", "BEGIN IF @schedule_undone IS NULL THEN SET @schedule_undone = 1; %s; END IF; END",
       1, today + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::emptyTables({"SCHEDULE"});
    smtp.clear();
    test::exec("SET @schedule_undone = NULL");
    std::string body = c.trigger;
    body.replace(body.find("%s"), 2, deadlock);
    test::exec("DROP TRIGGER IF EXISTS schedule_undone");
    test::exec("CREATE TRIGGER schedule_undone BEFORE UPDATE ON schedule FOR EACH ROW " + body);
    const auto row = test::addSchedule("ClientsNotTrading", "D", today, "00:00:00", "boss@firm.test");
    for (int cycle = 0; cycle < 2; ++cycle) (void)scheduler().cycle(today, Time::fromHms(23, 59, 59));
    test::exec("DROP TRIGGER schedule_undone");
    EXPECT_EQ(smtp.received().size(), c.mails);
    EXPECT_EQ(test::nextDateOf(row), c.next.toSql());
  }
  EXPECT_NE(logText().find("was not run: its next date could not be stored"), std::string::npos) << logText();
}

// The scheduler is stopped right after the commit that moved a row on, before its report:
// the report is owed, and the scheduler started again mails it once. Then the database
// server drops the answer to the commit of a claim it made: the claim is found landed and
// its report mailed once.
TEST_F(ScheduledReportRuns, AReportIsMailedOnceWhenTheSchedulerOrItsCommitsAnswerIsLost) {
  setting("PDF-Folder", pdfFolder.path().string());
  const Time late = Time::fromHms(23, 59, 59);
  const auto row = test::addSchedule("ClientsNotTrading", "D", today, "00:00:00", "boss@firm.test");
  ASSERT_TRUE(test::killedAfterCommit([&] { (void)scheduler().cycle(today, late); },
                                      [&] { return test::nextDateOf(row) == (today + 1).toSql(); }));
  EXPECT_TRUE(smtp.received().empty()) << "stopped before its report";
  EXPECT_EQ(scheduler().cycle(today, late).sent, 1);
  EXPECT_EQ(smtp.received().size(), 1u);
  EXPECT_EQ(scheduler().cycle(today, late).sent, 0);
  EXPECT_EQ(smtp.received().size(), 1u) << "once";
  EXPECT_EQ(test::nextDateOf(row), (today + 1).toSql());

  const auto second = test::addSchedule("ClientsNotTrading", "D", today, "00:00:00", "boss@firm.test");
  bool dropped = false;  // the one commit whose answer is lost
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    if (!sent || dropped || test::nextDateOf(second) != (today + 1).toSql()) return false;
    return dropped = true;
  });
  (void)scheduler().cycle(today, late);
  db::setCommitWatchForTests(nullptr);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(smtp.received().size(), 2u);
  (void)scheduler().cycle(today, late);
  EXPECT_EQ(smtp.received().size(), 2u) << "once";
}
