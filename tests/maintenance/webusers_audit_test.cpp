// The web-user audit on the real server: the field rows of a change, the account-line
// rows matched by client code, and the audit window of one user.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webuser_audit.h"
#include "dictionary/tables/webusera.h"
#include "maintenance/webusers/webuser_audit.h"
#include "maintenance/webusers/webuser_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using vok::webusers::AccountLine;
using V = std::vector<std::string>;

// Makes web-user changes, or puts audit rows straight into the table, on a real database and
// compares what comes back. Two tests call the audit functions and read the rows through
// auditRows; the third opens the audit window and inspects its list from a script. The fixture
// empties the tables and sets the operator before each test, so the expected rows start from
// nothing.
static auto* const webusersAuditTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_webusers_audit"));

namespace {

// A failed ASSERT_TRUE returns from this helper only: the calling test is marked failed but
// carries on with its next line.
void runAuditSql(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << c.lastError().describe();
}

// Joins the three columns of each row with bars. The order of AUD_ID is part of what is compared,
// and a null column reads the same as an empty one.
V auditRows() {
  db::Statement st;
  // EXPECT is needed here, since ASSERT returns without a value and this function returns a list.
  EXPECT_TRUE(
      st.run("SELECT FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE FROM webuser_audit ORDER BY "
             "AUD_ID"));
  V out;
  while (st.fetch())
    out.push_back(st.text(1).value_or("") + "|" + st.text(2).value_or("") + "|" + st.text(3).value_or(""));
  return out;
}

class WebUserAudit : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBUSER_AUDIT"});
    // The audit rows are expected to carry this name in CHANGED_BY. It is a shared global, so
    // TearDown clears it again.
    GLO.LOGIN_ID = "OPER";
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    ScriptedTest::TearDown();
  }
};

TEST_F(WebUserAudit, AccountLinesAreMatchedByClientCode) {
  struct Case {
    const char* name;
    std::vector<AccountLine> saved;
    const char* now;  // the lines stored now, as SQL values
    V expected;
  };
  const Case cases[] = {
      {"unchanged", {{1, "ACME"}}, "(9, 1, 'ACME')", {}},
      {"added",
       {},
       "(9, 4, 'ACME')",
       {"WEBUSERA Record Added %|*** No Previous Value ***|LINE_NO: 4, CLIENT_CODE: ACME"}},
      {"renumbered",
       {{1, "ACME"}},
       "(9, 12, 'ACME')",
       {"WEBUSERA LineNo Changed %|LINE_NO: 1, CLIENT_CODE: ACME|LINE_NO: 12, CLIENT_CODE: ACME"}},
      {"code changed in place",
       {{1, "ACME"}},
       "(9, 1, 'BOLT')",
       {"WEBUSERA Record Added %|*** No Previous Value ***|LINE_NO: 1, CLIENT_CODE: BOLT",
        "WEBUSERA Record Deleted %|LINE_NO: 1, CLIENT_CODE: ACME|** Deleted **"}},
      {"two lines with one code match the first saved",
       {{2, "ACME"}, {3, "ACME"}},
       "(9, 2, 'ACME'), (9, 3, 'ACME')",
       {"WEBUSERA LineNo Changed %|LINE_NO: 2, CLIENT_CODE: ACME|LINE_NO: 3, CLIENT_CODE: ACME"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share user 9, so lines or audit rows left by one would show up in the next.
    test::emptyTables({"WEBUSERA", "WEBUSER_AUDIT"});
    runAuditSql(std::string("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES ") + c.now);
    // The table must already hold the new lines, because only the earlier ones are passed in.
    webusers::auditWebUserAccounts(9, c.saved);
    EXPECT_EQ(auditRows(), c.expected);
  }
  // Removed lines, and the user and operator of every row.
  test::emptyTables({"WEBUSERA", "WEBUSER_AUDIT"});
  webusers::auditWebUserAccounts(9, {{7, "ZED"}});
  EXPECT_EQ(auditRows(), V{"WEBUSERA Record Deleted %|LINE_NO: 7, CLIENT_CODE: ZED|** Deleted **"});
  db::Statement st;
  // The date is compared inside the query, against the server's own day, and comes back as 1 when
  // equal.
  ASSERT_TRUE(st.run("SELECT USER_ID, CHANGED_BY, AUD_DATE = CURDATE() FROM webuser_audit"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1).value_or(""), "9");
  EXPECT_EQ(st.text(2).value_or(""), "OPER");
  EXPECT_EQ(st.text(3).value_or(""), "1");
}

TEST_F(WebUserAudit, EachAuditedFieldLeavesItsRowAndThePasswordIsNeverWritten) {
  dict::WEBUSER_Record before{};
  before.USER_ID = 9;
  before.COMPANY_CODE = "ACME";
  before.PASSWORD = "old-secret";
  before.LOGIN_TYPE = "C";
  struct Case {
    void (*change)(dict::WEBUSER_Record&);
    const char* row;  // empty: no row
  };
  // Each case changes one field of a fresh copy, so one row at most is expected. ACME to acme
  // counts as a change, so the comparison heeds case. The password row holds fixed words in place
  // of both values, and the last two fields leave no row.
  const Case cases[] = {
      {[](dict::WEBUSER_Record& r) { r.COMPANY_CODE = "acme"; }, "Company Code  %|ACME|acme"},
      {[](dict::WEBUSER_Record& r) { r.LOGIN_ID = "ANN"; }, "Login Id  %||ANN"},
      {[](dict::WEBUSER_Record& r) { r.PASSWORD = "new-secret"; }, "Password  %|(not shown)|(changed)"},
      {[](dict::WEBUSER_Record& r) { r.LOGIN_TYPE = "A"; }, "Login Type  %|C|A"},
      {[](dict::WEBUSER_Record& r) { r.LOGIN_NAME = "Ann"; }, "Login Name  %||Ann"},
      {[](dict::WEBUSER_Record& r) { r.PHONE = "555"; }, "Phone  %||555"},
      {[](dict::WEBUSER_Record& r) { r.COMPANY_NAME = "Acme"; }, "Company Name  %||Acme"},
      {[](dict::WEBUSER_Record& r) { r.JOB_BOOKING = "Y"; }, "Job Booking  %||Y"},
      {[](dict::WEBUSER_Record& r) { r.INVOICES = "Y"; }, "Invoices  %||Y"},
      {[](dict::WEBUSER_Record& r) { r.QUOTES = "Y"; }, "Quotes  %||Y"},
      {[](dict::WEBUSER_Record& r) { r.ACCTMAN = "Y"; }, "Actman  %||Y"},
      {[](dict::WEBUSER_Record& r) { r.CONTAINERS = "Y"; }, ""},
      {[](dict::WEBUSER_Record& r) { r.EXTRA_JOB_LEGS = "Y"; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    test::emptyTables({"WEBUSER_AUDIT"});
    dict::WEBUSER_Record after = before;
    c.change(after);
    webusers::auditWebUser(before, after);
    // An empty row text means that the whole list must be empty, not that it holds one empty row.
    EXPECT_EQ(auditRows(), *c.row ? V{c.row} : V{});
  }
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT COUNT(*) FROM webuser_audit WHERE CONCAT(VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE) "
             "LIKE '%secret%'"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1).value_or(-1), 0);
}

TEST_F(WebUserAudit, TheAuditWindowListsTheRowsOfOneUser) {
  runAuditSql(
      "INSERT INTO webuser_audit (AUD_DATE, AUD_TIME, USER_ID, CHANGED_BY, FIELD_CHANGED, "
      "VALUE_BEFORE_CHANGE, "
      "VALUE_AFTER_CHANGE) VALUES ('2026-03-04', '09:05:00', 9, 'OPER', 'Phone  %', '1', '2'), "
      "('2026-03-05', '10:00:00', 8, 'OPER', 'Phone  %', '3', '4'), "
      "('2026-03-06', '11:30:00', 9, 'ANNE', 'Quotes  %', '', 'Y')");
  // The script is laid down before ViewWEBUSERaudit opens the window that it checks and closes.
  script.expectWindow("Web User Audit")
      .check([](Window& w) {
        const auto& rows = w.listOf(w["List"]).rows;
        // Stops the check here if the count is wrong, as rows[0] and rows[1] are read below.
        ASSERT_EQ(rows.size(), 2u);
        V first;
        for (const auto& cell : rows[0].cells) first.push_back(clip(left(cell.text)));
        db::Statement st;
        // The insert leaves AUD_ID to the database, so the expected number is looked up instead of
        // written here.
        ASSERT_TRUE(st.run("SELECT MIN(AUD_ID) FROM webuser_audit WHERE USER_ID = 9"));
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(first, (V{st.text(1).value_or(""), "04/03/2026", "09:05", "OPER", "Phone  %", "1", "2"}));
        EXPECT_EQ(clip(rows[1].cells[4].text), "Quotes  %");
        EXPECT_EQ(w.find("&Add"), nullptr);  // nothing to add, change or delete
      })
      .press("&Close");
  ViewWEBUSERaudit(9);
  expectCleanRun();
}

}  // namespace
