// The web-user list and forms on the real server: what they show and store, the agent
// and edition switches, the account lines, rights, and what a new or deleted user
// leaves behind.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/unused_num_pool.h"
#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webuser_audit.h"
#include "dictionary/tables/webusera.h"
#include "maintenance/webusers/webuser_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Runs the web-user list, the user form and its account-line form from queued operator input, then
// checks four kinds of result: what the windows showed, the rows in webuser and webusera, the
// audit rows, and the refresh lists sent. SetUp gives the tests the same clients, users, lines and
// counter, and sets the globals that name the operator and the edition. Tests queue their steps
// before calling BrowseWEBUSER, and change any global or right that should differ before that call
// too.
static auto* const webusersAccountsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_webusers_accounts"));

namespace {

// Runs on the thread's own connection. A failure ends this helper only, but gtest skips the test
// body if it happens during SetUp.
void run(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << c.lastError().describe();
}

// The list is named because the user form has one of its own, AccountsList, beside the "List" of
// the main window. Columns count from 0.
V column(Window& w, const char* list, int c) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(c)].text)));
  return out;
}

std::string shown(Window& w, const char* control) { return clip(left(w[control].value)); }

// The rows of a query, each as its columns joined by "|".
V rows(const std::string& sql) {
  // Values are joined untrimmed, so blanks inside them count: the audit text "Password  %" needs
  // both of its blanks. Two columns holding Ann Smith and Y become "Ann Smith|Y". Row order is the
  // server's unless the query has an ORDER BY, so queries expecting several rows give one.
  db::Statement st;
  EXPECT_TRUE(st.run(sql)) << st.error().describe();
  V out;
  while (st.fetch()) {
    std::string row;
    for (int i = 1; i <= st.columnCount(); ++i) row += (i > 1 ? "|" : "") + st.text(i).value_or("<null>");
    out.push_back(row);
  }
  return out;
}

class WebUsers : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBUSER_AUDIT", "CUSTFILE", "COUNTERS", "UNUSED_NUM_POOL"});
    // BOLT and BOLTON share a beginning on purpose: the partial code "bolto" typed in the first
    // test has to pass over BOLT and land on BOLTON.
    run("INSERT INTO custfile (CLIENT_CODE, STATUS, NAME) VALUES ('ACME', 'A', 'Acme'), ('BOLT', 'A', "
        "'Bolt'), "
        "('BOLTON', 'A', 'Bolton')");
    // User 12345 is inserted before user 7, so a list sorted by user id differs from the order of
    // insertion.
    run("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME, "
        "JOB_BOOKING, CONTAINERS) VALUES (12345, 'ACME', 'ANN', 'secret1', 'C', 'Ann Lee', 'Acme Pty', 'Y', "
        "''), "
        "(7, 'BOLT', 'BOB', 'pw', 'C', 'Bob Ray', 'Bolt Ltd', '', 'Y')");
    // ACME's user has two lines and BOLT's has one, so a delete that took too many or too few
    // lines would show.
    run("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (12345, 1, 'ACME'), (12345, 2, 'BOLT'), "
        "(7, 1, 'BOLT')");
    // The number after 499 is 500, the first user id that the test on new users expects.
    run("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('WEBUSER', 499)");
    // This name comes back in the CHANGED_BY column of the audit rows.
    GLO.LOGIN_ID = "OPER";
    // An empty version stands for the standard system, where the login type is hidden; the agent
    // test sets its own.
    GLO.SYSTEM_VERSION.clear();
  }
  // These globals outlive the test object, so they are cleared here lest a later test inherit the
  // operator or the edition.
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    GLO.SYSTEM_VERSION.clear();
    ScriptedTest::TearDown();
  }
  // As a member it exists before SetUp runs and until the test object is destroyed, so it covers
  // the whole of each test.
  test::SentRefreshLists sent;
};

TEST_F(WebUsers, ListShowsUsersAndTheFormStoresAChangeWithItsAccountLines) {
  script.expectWindow("Web User Login List")
      .check([](Window& w) {
        EXPECT_EQ(column(w, "List", 0), (V{"BOLT", "ACME"}));  // by user id
        // Column 4 follows JOB_BOOKING and column 5 CONTAINERS. The two users have opposite
        // settings, so swapped columns would fail.
        EXPECT_EQ(column(w, "List", 4), (V{"", "Y"}));
        EXPECT_EQ(column(w, "List", 5), (V{"Y", ""}));
        EXPECT_EQ(column(w, "List", 10), (V{"7", "12345"}));  // no grouping
      })
      .type("Locator", "12345")
      .check([](Window& w) { EXPECT_EQ(column(w, "List", 10), V{"12345"}); })
      .press("ClearLocator")
      .chooseText("List", "ACME")
      .press("&Edit")
      .expectWindow("Changing a Web User Record")
      .check([](Window& w) {
        EXPECT_EQ(column(w, "AccountsList", 1), (V{"ACME", "BOLT"}));
        EXPECT_TRUE(w["WU:PASSWORD"].password);
        EXPECT_TRUE(w["WU:LOGIN_TYPE"].hidden);  // a standard system has client users only
        EXPECT_EQ(w["WU:COMPANY_CODE:Prompt"].text, "Company Code");
      })
      .type("WU:PASSWORD", "newpass")
      .type("WU:LOGIN_NAME", "Ann Smith")
      .press("WU:CONTAINERS")  // not audited
      .press("AccountInsert")
      .expectWindow("Adding an Account Record")
      .check([](Window& w) { EXPECT_EQ(shown(w, "WUA:USER_ID"), "12345"); })
      .type("WUA:LINE_NO", "3")
      .type("WUA:CLIENT_CODE", "bolto")  // no such client: the selection opens with it
      .expectWindow("Select Client")
      .press("&Select")
      .check([](Window& w) { EXPECT_EQ(shown(w, "WUA:CLIENT_CODE"), "BOLTON"); })
      .press("&OK")
      .chooseText("AccountsList", "BOLT")
      .press("AccountChange")
      .type("WUA:LINE_NO", "5")
      .press("&OK")
      .check([](Window& w) {
        EXPECT_EQ(column(w, "AccountsList", 0), (V{"1", "3", "5"}));
      })
      .press("&OK")
      .press("&Close");
  BrowseWEBUSER();
  expectCleanRun();
  EXPECT_EQ(rows("SELECT LOGIN_NAME, CONTAINERS FROM webuser WHERE USER_ID = 12345"), V{"Ann Smith|Y"});
  // The typed password is stored only as its hash.
  const auto stored = rows("SELECT PASSWORD FROM webuser WHERE USER_ID = 12345");
  // Stops the test here if there is no row, since stored[0] is read next.
  ASSERT_EQ(stored.size(), 1u);
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(stored[0].rfind("$argon2id$", 0), 0u) << stored[0];
  // An Argon2 hash contains a salt, so it can't be compared with a fixed text; it has to be
  // verified against the typed password.
  EXPECT_TRUE(security::verifyPassword(stored[0], "newpass"));
  EXPECT_EQ(rows("SELECT LINE_NO, CLIENT_CODE FROM webusera WHERE USER_ID = 12345 ORDER BY LINE_NO"),
            (V{"1|ACME", "3|BOLTON", "5|BOLT"}));
  // The password's row names no password.
  EXPECT_EQ(rows("SELECT USER_ID, CHANGED_BY, FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE FROM "
                 "webuser_audit ORDER BY AUD_ID"),
            (V{"12345|OPER|Password  %|(not shown)|(changed)", "12345|OPER|Login Name  %|Ann Lee|Ann Smith",
               "12345|OPER|WEBUSERA Record Added %|*** No Previous Value ***|LINE_NO: 3, CLIENT_CODE: BOLTON",
               "12345|OPER|WEBUSERA LineNo Changed %|LINE_NO: 2, CLIENT_CODE: BOLT|LINE_NO: 5, CLIENT_CODE: "
               "BOLT"}));
  // Two lists name only WEBUSERA, as many as the line forms confirmed; the last one names the user
  // table together with its lines.
  EXPECT_EQ(sent.lists(), (V{"|WEBUSERA|", "|WEBUSERA|", "|WEBUSER|WEBUSERA|WEBUSERA|"}));
}

// Switches the login type to agent, back to client and to agent again within one form, checking
// that the prompt and the account controls follow each time before the user is stored.
TEST_F(WebUsers, TheAgentSwitchFollowsTheOptionOnASiteSystem) {
  GLO.SYSTEM_VERSION = "ZENTA";
  script.chooseText("List", "BOLT")
      .press("&Edit")
      .check([](Window& w) {
        EXPECT_FALSE(w["WU:LOGIN_TYPE"].hidden);
        EXPECT_FALSE(w["AccountsList"].disabled);
      })
      .type("WU:LOGIN_TYPE", "A")
      .check([](Window& w) {
        // The two leading blanks belong to the prompt's text and are compared as they are.
        EXPECT_EQ(w["WU:COMPANY_CODE:Prompt"].text, "  Agent Code");
        for (const char* c :
             {"AccountsGroup", "AccountsList", "AccountInsert", "AccountChange", "AccountDelete"})
          EXPECT_TRUE(w[c].disabled) << c;
        EXPECT_EQ(column(w, "AccountsList", 1), V{"BOLT"});  // existing lines stay
      })
      .press("AccountInsert")  // disabled: nothing opens
      .type("WU:LOGIN_TYPE", "C")
      .check([](Window& w) {
        EXPECT_EQ(w["WU:COMPANY_CODE:Prompt"].text, "Company Code");
        EXPECT_FALSE(w["AccountInsert"].disabled);
      })
      .type("WU:LOGIN_TYPE", "A")
      .press("&OK")
      .press("&Close");
  BrowseWEBUSER();
  expectCleanRun();
  // No third title: pressing the disabled AccountInsert opened no form.
  EXPECT_EQ(script.titles(), (V{"Web User Login List", "Changing a Web User Record"}));
  EXPECT_EQ(rows("SELECT LOGIN_TYPE FROM webuser WHERE USER_ID = 7"), V{"A"});
  // The type went C, A, C, A on the form, yet there is one audit row, C to A: it compares the
  // stored value with the final one, not each step between.
  EXPECT_EQ(rows("SELECT FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE FROM webuser_audit"),
            V{"Login Type  %|C|A"});
}

// The first user is cancelled after a line was entered for it; the second is refused twice, for
// blank fields and for a duplicate login, before it is stored. Both refusals leave the form open,
// so number 501 is kept throughout.
TEST_F(WebUsers, NewUsersTakeTheNextNumberAndACancelledOneLeavesNoLines) {
  script.press("&Add")
      .expectWindow("Adding a Web User Record")
      .check([](Window& w) { EXPECT_EQ(shown(w, "WU:USER_ID"), "500"); })
      .press("AccountInsert")
      .type("WUA:LINE_NO", "1")
      .type("WUA:CLIENT_CODE", "ACME")
      .press("&OK")
      .press("&Cancel")  // the user as primed: no question
      .press("&Add")
      .check([](Window& w) { EXPECT_EQ(shown(w, "WU:USER_ID"), "501"); })  // 500 is used up
      .press("&OK")  // company code and login id are required, and the operator is told so
      .answer("cannot be left blank.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["WU:COMPANY_CODE"].id); })
      .type("WU:COMPANY_CODE", "ACME")
      .type("WU:LOGIN_ID", "ANN")
      .press("&OK")  // the same login id under the same company code
      .answer("Duplicate Key Error", Button::Ok)
      .type("WU:LOGIN_ID", "CARL")
      .press("AccountInsert")
      .type("WUA:LINE_NO", "1")
      .type("WUA:CLIENT_CODE", "ACME")
      .press("&OK")
      .press("&OK")
      .check([](Window& w) {
        // Sorted as numbers; as text, 12345 would come before 501 and 7.
        EXPECT_EQ(column(w, "List", 10), (V{"7", "501", "12345"}));
      })
      .press("&Close");
  BrowseWEBUSER();
  expectCleanRun();
  // The login type was never typed, so C comes from the form's own starting values.
  EXPECT_EQ(rows("SELECT USER_ID, LOGIN_TYPE FROM webuser WHERE LOGIN_ID = 'CARL'"), V{"501|C"});
  // The range covers 500 as well as 501, so a line left behind by the cancelled user would appear
  // here.
  EXPECT_EQ(rows("SELECT USER_ID, LINE_NO, CLIENT_CODE FROM webusera WHERE USER_ID BETWEEN 500 AND 600"),
            V{"501|1|ACME"});
  // A new user has no field rows, one row per line added.
  EXPECT_EQ(rows("SELECT USER_ID, FIELD_CHANGED FROM webuser_audit"), V{"501|WEBUSERA Record Added %"});
}

// Three runs with shrinking rights: a delete before any right is set, then Access alone, then
// none.
TEST_F(WebUsers, DeletingAUserTakesItsLinesAndRightsGovernTheButtons) {
  test::TestRights rights;
  script.chooseText("List", "ACME")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_EQ(column(w, "List", 0), V{"BOLT"}); })
      .press("&Close");
  BrowseWEBUSER();
  expectCleanRun();
  rights.set("BrowseWEBUSER", 0b01);  // Access without Update
  script
      .check([](Window& w) {
        for (const char* b : {"Insert", "Change", "Delete"}) EXPECT_TRUE(w[b].hidden) << b;
      })
      .key(Key::Insert, "List")  // no form without "Update"
      .key(Key::CtrlF8)
      .press("&Close");
  BrowseWEBUSER();
  expectCleanRun();
  // Both lines of user 12345 went with the user, while the other user's line stays.
  EXPECT_EQ(rows("SELECT USER_ID, LINE_NO FROM webusera"), V{"7|1"});
  // Deleting a user writes no audit row, neither for the user nor for its lines.
  EXPECT_TRUE(rows("SELECT * FROM webuser_audit").empty());
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "BrowseWEBUSER Access|Update||||||||||||||||||||||||||||||");

  rights.set("BrowseWEBUSER", 0);
  // A fresh source is needed because the shared script has already recorded the windows of the two
  // earlier runs, and opened() must start empty to prove that none opened now.
  ScriptedEventSource s;
  setEventSource(&s);
  s.answer("AccessRestricted", Button::Ok);
  BrowseWEBUSER();
  // Put back before the local source goes out of scope at the end of the test.
  setEventSource(&script);
  EXPECT_TRUE(s.opened().empty());
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

}  // namespace
