// The built voksched program as systemd runs it: its first cycle runs a due row at
// once, the report reaches the loopback SMTP server, the row moves on, the run is in
// the daily log of the setting "Sheduler Log Folder", and SIGTERM ends it cleanly.
#include <gtest/gtest.h>

#include "platform/base/picture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/scheduler/scheduler_fixture.h"
#include "tests/service/server_process.h"

using namespace vok;

static auto* const schedulerProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("scheduler"));

TEST(SchedulerProgram, RunsADueRowMailsItAndStopsOnSigterm) {
  test::emptyTables({"SCHEDULE", "SYSTABLE", "CONFIG", "CUSTFILE", "INV", "CONTROL"});
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  test::ScratchFolder home, pdf, logs;
  const Date today = Date::today();
  test::exec(
      "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('SmtpDefaultServer', '127.0.0.1'), "
      "('SmtpDefaultPort', ?), ('SmtpDomain', 'firm.test'), ('SmtpSenderAddress', 'office@firm.test'), "
      "('voksched sender email address', 'reports@firm.test'), ('PDF-Folder', ?), ('Sheduler Log Folder', ?)",
      {std::to_string(smtp.port()), pdf.path().string(), (logs / "scheduler")});
  test::exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, FREQ_OF_BOOKINGS) VALUES ('OLD', 'Old Habits', 'A', "
      "7)");
  test::exec("INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE) VALUES (1, ?, 'OLD')", {(today - 30).toSql()});
  const auto row = test::addSchedule("ClientsNotTrading", "W", today - 1, "08:00:00", "boss@firm.test");

  test::ServerProcess voksched(
      VOK_VOKSCHED_PROGRAM, home.path(), {"/exe", "/seconds=600"},
      // fontconfig's cache lives as long as the program: not a leak of ours.
      {"LSAN_OPTIONS=suppressions=" + std::string(VOK_SOURCE_DIR) + "/tests/report/lsan.supp"});
  ASSERT_TRUE(voksched.start());
  ASSERT_TRUE(test::waitUntil([&] { return !smtp.received().empty(); }, 60))
      << test::readFile((home.path() / "stdout").string());
  voksched.signal(SIGTERM);
  EXPECT_EQ(voksched.wait(), 0) << test::readFile((home.path() / "stdout").string());

  const auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].header("to").find("boss@firm.test"), std::string::npos);
  EXPECT_NE(mails[0].attachment("ClientsNotTrading.pdf"), nullptr);
  EXPECT_EQ(test::nextDateOf(row), (today + 6).toSql());
  const std::string log =
      test::readFile(logs / ("scheduler/SCHEDULED_Jobs_" + formatDate(today, "@D10-") + ".log"));
  EXPECT_NE(log.find(": Clients Recently Not Trading, email to: boss@firm.test\r\n"), std::string::npos)
      << log << test::readFile((home.path() / "stdout").string());
}
