// A daily client's money from the job to the closed period, through the real steps: jobs
// moved to accounts raise the current balance, the daily invoice's billing moves what it
// billed into the statement's period balance, and the weekly close leaves every balance
// owing each statement once. The receivables check holds the current balance to the
// jobs it holds, so a statement counted there as well is caught.
#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/invoicing/invoice_run.h"
#include "accounts/periodend/client_period_end.h"
#include "accounts/receivables/receivables_check.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/base/error_object.h"
#include "platform/base/message_sink.h"
#include "tests/receivables/client_books.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using V = std::vector<std::string>;

static auto* const dailyClientBooksTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_daily_books"));

namespace {

Date dailyBooksOpenEnd() { return Date::today() + 3; }

class DailyClientBooks : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "CUSTCONT", "INV", "INV_ADDC", "STMNT", "STMSUM", "PCJFILE",
                       "PCJITEMS", "PENDSUM", "WAREHOUSE_CHARGES", "BRANCHES"});
    test::insertWeeklyControl(dailyBooksOpenEnd(), {{"NEXT_PEND_M", "'2040-01-31'"},
                                                    {"LAST_STMNT", "1000"},
                                                    {"COY_NAME", "'Varno Couriers'"},
                                                    {"ADMIN_FEE", "5.00"}});
    // DAILY pays an account fee on each invoice, so its statement is more than its jobs.
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, CHARGE_ADMIN) VALUES ('DAILY', 'Daily Pty', "
        "'D', 1), ('OTHER', 'Other Ltd', 'D', 0)");
  }
  // A job in operations dated yesterday, then moved to accounts as the job lists move it.
  static void jobMovedToAccounts(std::uint32_t no, const char* client, const char* charge, const char* gst,
                                 int cash = 0) {
    test::exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE, INV_CHG, GST_AMT, CASH_JOB, SERVICE, "
        "FR_LOC, "
        "TO_LOC) VALUES (?, ?, '', ?, ?, ?, ?, 'VAN', 'Alpha', 'Beta')",
        {no, client, (Date::today() - 1).toSql(), charge, gst, cash});
    ASSERT_TRUE(despatch::moveJobBetweenOpsAndAccts(no)) << no;
  }
  // The daily invoice run of yesterday's jobs, billed as the operator confirms it.
  void runDailyInvoices(std::size_t clients) {
    test::ReportCapture capture;
    script.idle(std::chrono::minutes(1));
    invoicing::InvoiceRunSettings s;
    s.runDate = Date::today() - 1;
    s.archiveRoot = archive.path().string();
    s.company = "Varno Couriers";
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    V told;
    hooks.tell = [&told](const std::string& text, const std::string&) { told.push_back(text); };
    const auto run = invoicing::runInvoices(s, hooks);
    ASSERT_EQ(run.size(), clients);
    for (const auto& r : run) EXPECT_TRUE(r.billed);
    EXPECT_EQ(told, V{});
  }
  static V books(const char* client) {
    return test::rowsOf("SELECT CURR_OS, PER_BAL1, PER_BAL2, TOTAL_OS FROM custfile WHERE CLIENT_CODE = ?",
                        {client});
  }
  test::ScratchFolder archive;
};

TEST_F(DailyClientBooks, MovedBilledAndClosedEachStatementIsOwedOnce) {
  jobMovedToAccounts(1, "DAILY", "100.00", "10.00");
  jobMovedToAccounts(2, "DAILY", "50.00", "5.00");
  jobMovedToAccounts(3, "DAILY", "30.00", "3.00", 1);  // cash: paid on the spot
  jobMovedToAccounts(4, "OTHER", "20.00", "2.00");
  EXPECT_EQ(books("DAILY"), V{"165.00|0.00|0.00|165.00"});
  EXPECT_EQ(pcj::checkReceivables(), V{});

  runDailyInvoices(2);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_AMT, STMNT_AMT_OS FROM stmnt ORDER BY CLIENT_CODE"),
            (V{"DAILY|170.50|170.50", "OTHER|22.00|22.00"}));
  // The statement (jobs 165.00 and the fee 5.50) is owed in period 1; the jobs it billed
  // left the current balance.
  EXPECT_EQ(books("DAILY"), V{"0.00|170.50|0.00|170.50"});
  EXPECT_EQ(books("OTHER"), V{"0.00|22.00|0.00|22.00"});
  EXPECT_EQ(pcj::checkReceivables(), V{});

  const auto closed =
      periodend::closeClientPeriod({'W', dailyBooksOpenEnd(), dailyBooksOpenEnd() + 7, false}, nullptr);
  ASSERT_TRUE(closed.done) << closed.message;
  EXPECT_EQ(books("DAILY"), V{"0.00|170.50|0.00|170.50"});
  EXPECT_EQ(books("OTHER"), V{"0.00|22.00|0.00|22.00"});
  EXPECT_EQ(test::rowsOf("SELECT BFWD FROM custfile ORDER BY CLIENT_CODE"), (V{"170.50", "22.00"}));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM inv WHERE STATUS = 'B'"), V{"4"});
  EXPECT_EQ(pcj::checkReceivables(), V{});
}

// The current balance against the jobs it holds: a billed job is owed through its
// statement, a cash job never, an unbilled one in accounts here.
TEST_F(DailyClientBooks, CheckHoldsTheCurrentBalanceToTheUnbilledJobs) {
  struct Case {
    const char* what;
    const char* status;
    const char* billed;  // DATE_BILLED, or nullptr
    int cash;
    const char* current;  // CURR_OS and TOTAL_OS of the client
    V broken;
  };
  const std::string yesterday = (Date::today() - 1).toSql();
  const Case cases[] = {
      {"unbilled job counted", "A", nullptr, 0, "55.00", {}},
      {"unbilled job missing",
       "A",
       nullptr,
       0,
       "0.00",
       {"client DAILY: CURR_OS 0.00 is not what its unbilled jobs owe 55.00"}},
      {"billed job counted twice",
       "A",
       yesterday.c_str(),
       0,
       "55.00",
       {"client DAILY: CURR_OS 55.00 is not what its unbilled jobs owe 0.00"}},
      {"billed job off the balance", "A", yesterday.c_str(), 0, "0.00", {}},
      {"cash job never on it", "A", nullptr, 1, "0.00", {}},
      {"job in operations not yet on it", "", nullptr, 0, "0.00", {}},
  };
  for (const Case& c : cases) {
    test::emptyTables({"INV"});
    test::exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE, INV_CHG, GST_AMT, CASH_JOB, DATE_BILLED) "
        "VALUES (9, 'DAILY', ?, ?, 50.00, 5.00, ?, ?)",
        {c.status, yesterday, c.cash, c.billed ? db::Param(std::string(c.billed)) : db::Param()});
    test::exec("UPDATE custfile SET CURR_OS = ?, TOTAL_OS = ? WHERE CLIENT_CODE = 'DAILY'",
               {c.current, c.current});
    EXPECT_EQ(pcj::checkReceivables("DAILY"), c.broken) << c.what;
  }
}

// What the job form says, kept instead of shown.
class DailyBooksMessages : public MessageSink {
 public:
  int show(std::string_view, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    said.emplace_back(text);
    return static_cast<int>(defaultButton);
  }
  V said;
};

// A job on a daily invoice is owed through the invoice's statement: the job form's save
// changes neither its charge nor the client's balances, whether the form was open while
// the invoice run billed the job or was opened on the billed job.
TEST_F(DailyClientBooks, BilledJobSavedOnTheJobFormLeavesTheBooksAsBilled) {
  jobMovedToAccounts(1, "DAILY", "100.00", "10.00");
  // As the job form books it (its choices valid), quoted so that the typed charge stands.
  test::exec("UPDATE inv SET QUOTED_JOB = 'Y', TO_ACTION = 'D', JOB_SOURCE = 'Local' WHERE JOB_NO = 1");
  DailyBooksMessages messages;
  MessageSink* const previous = ErrorManager::current()->setSink(&messages);
  const auto openJob = [](booking::JobFormState& form) {
    INV = {};
    INV.JOB_NO = 1;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0) << ACCESS_INV.errorText();
    form.request = booking::Request::Change;
    booking::takeOpeningCopy(form);
  };
  booking::JobFormState openDuringRun;
  openJob(openDuringRun);
  const dict::INV_Record onTheForm = INV;
  runDailyInvoices(1);
  const V billed{"0.00|115.50|0.00|115.50"};  // the jobs 110.00 and the fee 5.50
  ASSERT_EQ(books("DAILY"), billed);

  for (const bool openedAfterRun : {false, true}) {
    booking::JobFormState openedAfter;
    booking::JobFormState& form = openedAfterRun ? openedAfter : openDuringRun;
    if (openedAfterRun)
      openJob(form);
    else
      INV = onTheForm;
    messages.said.clear();
    EXPECT_EQ(booking::okJob(form, Decimal(150)), booking::SaveOutcome::Failed) << openedAfterRun;
    EXPECT_EQ(messages.said, V{"The job could not be saved; nothing of this save was recorded.|" +
                               std::string(booking::kBilledJobWhy)})
        << openedAfterRun;
    EXPECT_EQ(test::rowsOf("SELECT INV_CHG, GST_AMT FROM inv WHERE JOB_NO = 1"), V{"100.00|10.00"});
    EXPECT_EQ(books("DAILY"), billed) << openedAfterRun;
    EXPECT_EQ(pcj::checkReceivables(), V{}) << openedAfterRun;
  }
  ErrorManager::current()->setSink(previous);
}

}  // namespace
