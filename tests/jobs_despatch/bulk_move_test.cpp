// The bulk move of ready jobs to accounts, on the real server: which jobs go by the
// options and the window's choices, the client balances, and the window itself.
#include "jobs/despatch/morelists/bulk_move.h"

#include <set>

#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/stmsum.h"
#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "services/settings/settings_access.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Registers a database environment for the run; the fixture then fills the tables with the same
// ten jobs and two clients before each test. A test queues its answers and key presses on the
// script first, because the move takes its window events from that script while it runs. It then
// calls either the move function directly or the entry point that opens the window. Results are
// read back with SQL rather than from the shared record buffers, so they show what reached the
// tables.
static auto* const bulkMoveTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_bulk_move"));

namespace {

using Jobs = std::set<int>;

// Keeps the clipped text of WAIT_MSG at each window change that shows one, then hands the change
// to the base class so the script still advances. A text that stays up over several changes is
// recorded several times.
class WaitScript : public ScriptedEventSource {
 public:
  void windowChanged(Window& w) override {
    if (const Control* m = w.find("WAIT_MSG"); m && !clip(m->value).empty()) shown.push_back(clip(m->value));
    ScriptedEventSource::windowChanged(w);
  }
  std::vector<std::string> shown;
};

// The defaults describe a job that is ready to move, so a caller names just the fields in which
// its job departs from that, such as a zero charge for job 2.
struct JobShape {
  const char* charge = "10.00";
  const char* pod = "Bob";
  bool delivered = true;
  bool driver = true;
  bool cash = false;
};

class BulkMove : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script is a member of the fixture and dies with the test, so the source it replaces is
    // kept and put back in TearDown.
    previous_ = setEventSource(&script);
    putData();
  }
  void TearDown() override { setEventSource(previous_); }

  // Also called between the cases of a test, since moved jobs stay at status 'A'; emptying the
  // tables first lets the same job numbers be added again. A failed ASSERT in a helper returns
  // from that helper alone, so the remaining rows are still attempted.
  static void putData() {
    test::emptyTables({"INV", "INV_DRIV", "CUSTFILE", "STMSUM", "CONTROL", "CONFIG"});
    // All three period ends stay blank here, which makes today the latest transfer date unless a
    // test sets one.
    CONTROL = {};
    CONTROL.REC_NO = 1;
    ASSERT_EQ(ACCESS_CONTROL.add(), 0) << ACCESS_CONTROL.errorText();
    putClient("ABC");
    putClient("XYZ");
    // XYZ alone gets a stmsum row, and the tests expect the reprint message for XYZ but not for
    // ABC.
    run("INSERT INTO stmsum (CLIENT_CODE) VALUES ('XYZ')");
    // Ready jobs have a charge, a POD name, a delivery date and a driver.
    putJob(1, "ABC", -1);
    putJob(2, "ABC", -1, {.charge = "0.00"});
    putJob(3, "ABC", -1, {.driver = false});
    putJob(4, "ABC", -2, {.pod = ""});
    putJob(5, "ABC", -3, {.delivered = false});
    putJob(6, "ABC", -1);
    run("UPDATE inv SET STATUS = 'Q' WHERE JOB_NO = 6");  // a quote: not a candidate
    putJob(7, "ABC", +1);                                 // after today
    putJob(8, "ABC", 0, {.cash = true});
    putJob(9, "NOPE", -1);  // its client is missing
    putJob(10, "XYZ", -1);
  }

  static void run(const std::string& sql) { ASSERT_TRUE(db::Connection::forThread().execute(sql)) << sql; }
  static void putClient(const char* code) {
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = code;
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
  }
  // Fills the global INV buffer from blank, so a field not set here, such as the delivery date of
  // an undelivered job, is stored empty and not carried over from the job before.
  static void putJob(int no, const char* client, int days, JobShape shape = {}) {
    INV = {};
    INV.JOB_NO = static_cast<std::uint32_t>(no);
    INV.CLIENT_CODE = client;
    INV.JOB_DATE = Date::today() + days;
    INV.INV_CHG = *Decimal::parse(shape.charge);
    // The tax goes by the first character of the charge: "10.00" gets 1.00 and so totals 11.00,
    // while anything starting with '0' gets none.
    INV.GST_AMT = *Decimal::parse(shape.charge[0] == '0' ? "0.00" : "1.00");
    INV.POD_NAME = shape.pod;
    if (shape.delivered) INV.DATE_DELIVERED = INV.JOB_DATE;
    INV.CASH_JOB = shape.cash ? 1 : 0;
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
    if (shape.driver)
      run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (" + std::to_string(no) + ", 5, '')");
  }
  // A set makes the comparison independent of row order; a NULL job number would appear as job 0
  // and fail the match.
  static Jobs inAccounts() {
    Jobs jobs;
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT JOB_NO FROM inv WHERE STATUS = 'A'"));
    while (st.fetch()) jobs.insert(static_cast<int>(st.integer(1).value_or(0)));
    return jobs;
  }
  // Returns the five columns as text in SELECT order, with NULL as an empty string. An unknown
  // client gives an empty vector, which cannot equal an expected row of five.
  static std::vector<std::string> client(const char* code) {
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT TOTAL_OS, CURR_OS, YTD_SALES, CURR_SALES, LAST_SALE FROM custfile WHERE "
               "CLIENT_CODE = ?",
               {code}));
    if (!st.fetch()) return {};
    std::vector<std::string> out;
    for (int c = 1; c <= 5; ++c) out.push_back(st.text(c).value_or(""));
    return out;
  }

  WaitScript script;

 private:
  EventSource* previous_ = nullptr;
};

TEST_F(BulkMove, TheLatestTransferDateIsTheEarliestOfTodayAndTheSetPeriodEnds) {
  const Date today = Date::today();
  // Blank period ends are ignored and later ones do not extend the limit: a blank weekly and
  // monthly end with a fortnightly end in three days still gives today, while ends at +1, -1 and
  // -4 give -4.
  struct Case {
    Date weekly, fortnightly, monthly, latest;
  } cases[] = {
      {{}, {}, {}, today},
      {today - 2, {}, today + 5, today - 2},
      {{}, today + 3, {}, today},
      {today + 1, today - 1, today - 4, today - 4},
  };
  for (const Case& c : cases) {
    CONTROL.NEXT_PEND_W = c.weekly;
    CONTROL.NEXT_PEND_F = c.fortnightly;
    CONTROL.NEXT_PEND_M = c.monthly;
    EXPECT_EQ(despatch::latestTransferDate(), c.latest)
        << c.weekly << " " << c.fortnightly << " " << c.monthly;
  }
}

TEST_F(BulkMove, MovesTheReadyJobsByTheOptionsAndChoices) {
  const std::string reprint = "The Invoice/Statement for client XYZ must be reprinted.";
  const std::string noClient = "Cannot read client account NOPE for job number 9";
  // With no options set, 1, 4, 5, 8 and 10 go: 2 has no charge, 3 no driver, 6 is a quote, 7 is
  // dated tomorrow and 9 has no client. Requiring a POD name drops 4, requiring a completed date
  // drops 5, and allowing zero prices adds 2. The spellings "yes", "y", "YES" and "Y" all switch
  // an option on; "N", "no" and blank leave it off.
  struct Case {
    const char* pod;
    const char* completed;
    bool zeroPriced;
    const char* client;
    Jobs moved;
  } cases[] = {
      {"", "", false, "", {1, 4, 5, 8, 10}}, {"yes", "", true, "ABC", {1, 2, 5, 8}},
      {"N", "Yes", false, "ABC", {1, 4, 8}}, {"y", "no", false, "", {1, 5, 8, 10}},
      {"YES", "Y", false, "XYZ", {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pod) + "/" + c.completed + "/" + c.client);
    putData();
    SET_CONFIG_VALUE("POD REQUIRED FOR BILLING", c.pod);
    SET_CONFIG_VALUE("COMPLETED DATE REQUIRED FOR BILLING", c.completed);
    // Job 9 is reached only when no client is chosen, so its message must be queued just for those
    // cases; an answer left unused would make script.finished() fail.
    if (std::string(c.client).empty()) script.answer(noClient, Button::Ok);
    if (c.moved.contains(10)) script.answer(reprint, Button::Ok);
    // The date asked for is five days ahead, yet job 7, dated tomorrow, must stay behind: the move
    // itself applies the latest transfer date. It still returns true when job 9 could not be
    // moved.
    EXPECT_TRUE(despatch::bulkMoveToAccounts({Date::today() + 5, c.client, c.zeroPriced}, nullptr));
    EXPECT_EQ(inAccounts(), c.moved);
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }
}

TEST_F(BulkMove, BalancesAddUpOverTheRunAndACashJobKeepsThem) {
  script.answer("Cannot read client account NOPE for job number 9", Button::Ok)
      .answer("The Invoice/Statement for client XYZ must be reprinted.", Button::Ok);
  EXPECT_TRUE(despatch::bulkMoveToAccounts({Date::today(), "", false}, nullptr));
  // Jobs 1, 4 and 5 at 10.00 + 1.00 GST; cash job 8 (dated today) moves only the last sale.
  EXPECT_EQ(client("ABC"),
            (std::vector<std::string>{"33.00", "33.00", "30.00", "30.00", Date::today().toSql()}));
  // Job 10 alone: 10.00 of sales, 11.00 owing with tax, and the job's own date as the last sale.
  EXPECT_EQ(client("XYZ"),
            (std::vector<std::string>{"11.00", "11.00", "10.00", "10.00", (Date::today() - 1).toSql()}));
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

TEST_F(BulkMove, TheWindowRefusesALaterDateAndOkCutsItBack) {
  // Written to the row and not to the CONTROL buffer, which still holds blank period ends, so the
  // window has to pick the date up from the table.
  run("UPDATE control SET NEXT_PEND_W = '" + (Date::today() - 1).toSql() + "' WHERE REC_NO = 1");
  const std::string tomorrow = formatDate(Date::today() + 1, "@D6");
  script.expectWindow("Move Jobs from Operations to Accounts")
      .check([](Window& w) {
        EXPECT_EQ(w["TO_DATE"].value, formatDate(Date::today() - 1, "@D6")) << "the latest transfer date";
        EXPECT_EQ(clip(w["COMPLETED_REQ"].value), "");
      })
      .type("TO_DATE", tomorrow)
      .answer("Date cannot be greater than " + formatDate(Date::today() - 1, "@D6-"), Button::Ok)
      .type("CLIENT_CODE", "ABC")
      .type("TO_DATE", tomorrow)  // typed again over the refusal: OK takes the latest date
      .answer("Date cannot be greater than " + formatDate(Date::today() - 1, "@D6-"), Button::Ok)
      .press("&OK");
  BulkMoveToAccts();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(script.finished());
  // Jobs 1, 4 and 5 are dated one, two and three days back. Job 8 is dated today, so it is past
  // the limit of yesterday and stays, although it moves in the runs without a period end.
  EXPECT_EQ(inAccounts(), (Jobs{1, 4, 5})) << "nothing dated after the latest transfer date";
  // The first progress text carries the client and the date actually used, which shows that
  // tomorrow was replaced by yesterday.
  EXPECT_EQ(script.shown.front(), "ABC " + formatDate(Date::today() - 1, "@D5-"));
}

TEST_F(BulkMove, CancelMovesNothing) {
  script.expectWindow("Move Jobs from Operations to Accounts").press("&Cancel");
  BulkMoveToAccts();
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(inAccounts().empty());
}

}  // namespace
