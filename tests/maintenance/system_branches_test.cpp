// The branch list and form on the real server: a new branch primed from the control
// record, change, view, delete, a duplicate code, and the list's refresh on "|BRANCHES|".
#include <gtest/gtest.h>

#include <optional>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted sessions through the branch list and its form, then checks the branches table and
// the refresh lists. SetUp loads MEL and SYD by plain SQL and starts the refresh recorder after
// that. The first test runs the list once with a control record and once without, each time with
// its own event source; the others use the fixture's script. In all of them the script is queued
// before BrowseBRANCHES is called, and the checks on stored data follow its return.
static auto* const systemBranchesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_branches"));

namespace {

// Reads the rows the list control holds, with blanks trimmed from both ends so that alignment does
// not matter. The column number counts from 0 and must exist in the row, since it is used as an
// unchecked index.
V column(Window& w, int col) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}

std::string stored(const std::string& branch, const std::string& column) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT " + column + " FROM branches WHERE BRANCH = ?", {branch}));
  if (!st.fetch()) return "<none>";
  return clip(st.text(1).value_or("<null>"));
}

// Returns void because gtest allows ASSERT_TRUE only in such functions. A failure ends this
// helper, not its caller.
void runBranchSql(const std::string& sql) {
  db::Statement st;
  ASSERT_TRUE(st.run(sql)) << st.error().describe();
}

class Branches : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"BRANCHES", "CONTROL", "CUSTFILE"});
    runBranchSql(
        "INSERT INTO branches (BRANCH, STATE, COY_NAME, ABN) VALUES ('MEL', 'VIC', 'Acme Melbourne', '11')");
    runBranchSql(
        "INSERT INTO branches (BRANCH, STATE, COY_NAME, ABN) VALUES ('SYD', 'NSW', 'Acme Sydney', '22')");
    // Started last, so the recorder begins with the two branches already in place.
    sent_.emplace();
  }
  void TearDown() override {
    // The recorder is removed before the base class cleans up; as a plain member it would outlive
    // TearDown.
    sent_.reset();
    ScriptedTest::TearDown();
  }
  // Valid between SetUp and TearDown only, because the recorder does not exist outside them.
  V refreshes() const { return sent_->lists(); }

 private:
  std::optional<test::SentRefreshLists> sent_;
};

}  // namespace

TEST_F(Branches, NewBranchStartsFromTheControlRecordOrBlank) {
  struct Case {
    bool control;
    const char* name;
    const char* fee;
    const char* fuelDate;
  };
  // The second case has no control record and expects the same fields to be blank.
  for (Case c : {Case{true, "Acme Couriers", "12.50", "01/07/2026"}, Case{false, "", "", ""}}) {
    SCOPED_TRACE(c.control);
    test::emptyTables({"CONTROL"});
    if (c.control)
      runBranchSql(
          "INSERT INTO control (REC_NO, COY_NAME, COY_ADDR3, PO_ADDR2, ABN, REMIT_DET1, INV_MSG4, "
          "CLIENT_MSG5, "
          "ADMIN_FEE, TOLL_RATE, FUEL_RATE2_AFTER_SWITCH, FUEL_INTERSTATE_RATE_B, FUEL_PERCENT_SWITCH_DATE) "
          "VALUES (1, 'Acme Couriers', 'Melbourne', 'PO Box 1', '99 999', 'Bank 1', 'Header 4', 'Message 5', "
          "12.5, 3, 8.5, 9.75, '2026-07-01')");
    // A source for each pass, so that problems left by one case are not reported under the other.
    ScriptedEventSource s;
    setEventSource(&s);
    s.press("&Add")
        .expectWindow("Record Will Be Added")
        .check([c](Window& w) {
          // The control row's 12.5 is shown as 12.50 and its date as 01/07/2026, day first.
          EXPECT_EQ(clip(w["BR:COY_NAME"].value), c.name);
          EXPECT_EQ(clip(left(w["BR:ADMIN_FEE"].value)), c.fee);
          EXPECT_EQ(clip(w["BR:FUEL_PERCENT_SWITCH_DATE"].value), c.fuelDate);
          // The branch code and state stay blank in both cases, as they identify the new branch
          // and must be typed.
          EXPECT_EQ(clip(w["BR:BRANCH"].value), "");
          EXPECT_EQ(clip(w["BR:STATE"].value), "");
        })
        .type("BR:BRANCH", "ADL")
        .type("BR:STATE", "ZZ")  // a state no location uses is accepted
        .press("&OK")
        .check([](Window& w) {
          EXPECT_EQ(column(w, 0), (V{"ADL", "MEL", "SYD"}));
        })
        .press("&Close");
    BrowseBRANCHES();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(stored("ADL", "STATE"), "ZZ");
    // Without a control record this expects "", so a null name, read as "<null>", would fail.
    EXPECT_EQ(stored("ADL", "COY_NAME"), c.name);
    if (c.control) {
      // These columns are compared in the table after saving, which shows that the primed values
      // are written and not just displayed. Amounts come back with two decimals: 3 as 3.00, 8.5 as
      // 8.50.
      for (auto [col, value] : {std::pair{"COY_ADDR3", "Melbourne"},
                                {"PO_ADDR2", "PO Box 1"},
                                {"ABN", "99 999"},
                                {"REMIT_DET1", "Bank 1"},
                                {"INV_MSG4", "Header 4"},
                                {"CLIENT_MSG5", "Message 5"},
                                {"TOLL_RATE", "3.00"},
                                {"FUEL_RATE2_AFTER_SWITCH", "8.50"},
                                {"FUEL_INTERSTATE_RATE_B", "9.75"},
                                {"FUEL_PERCENT_SWITCH_DATE", "2026-07-01"}})
        EXPECT_EQ(stored("ADL", col), value) << col;
    }
    // Both passes add ADL, so the first one's row must go or the second would end in a duplicate
    // key error.
    runBranchSql("DELETE FROM branches WHERE BRANCH = 'ADL'");
  }
  // The loop's sources no longer exist, so the global setting returns to the fixture's script.
  setEventSource(&script);
}

TEST_F(Branches, ChangeViewDeleteAndDuplicateCode) {
  // Gives SYD a client that names it, so the delete further down is tested on a branch in use.
  runBranchSql("INSERT INTO custfile (CLIENT_CODE, BRANCH) VALUES ('C1', 'SYD')");
  // The script adds "syd" in small letters, which must be refused as a duplicate of SYD. Leaving
  // that form asks "Changes will be lost!", where Yes gives up the entry; nothing is saved.
  script.expectWindow("Valid Branch Codes")
      .check([](Window& w) {
        EXPECT_EQ(column(w, 0), (V{"MEL", "SYD"}));
        EXPECT_EQ(column(w, 2), (V{"Acme Melbourne", "Acme Sydney"}));
      })
      .chooseText("List", "MEL")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .type("BR:COY_NAME", "Acme Victoria")
      .press("&OK")
      .check([](Window& w) {
        EXPECT_EQ(column(w, 2), (V{"Acme Victoria", "Acme Sydney"}));
      })
      .press("&View")
      .expectWindow("View Record")
      .check([](Window& w) { EXPECT_TRUE(w["BR:COY_NAME"].readOnly); })
      .press("&OK")
      .press("&Add")
      .type("BR:BRANCH", "syd")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .chooseText("List", "SYD")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_EQ(column(w, 0), (V{"MEL"})); })
      .press("&Close");
  BrowseBRANCHES();
  expectCleanRun();
  // The View step came after this change, and its read-only form closed with OK, so the name must
  // still be the edited one.
  EXPECT_EQ(stored("MEL", "COY_NAME"), "Acme Victoria");
  EXPECT_EQ(stored("SYD", "COY_NAME"), "<none>");
  db::Statement st;  // the client that named the deleted branch keeps its code
  ASSERT_TRUE(st.run("SELECT BRANCH FROM custfile WHERE CLIENT_CODE = 'C1'"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(clip(st.text(1).value_or("")), "SYD");
  // the change, the refused insert, the delete
  EXPECT_EQ(refreshes(), (V{"|BRANCHES|", "|BRANCHES|", "|BRANCHES|"}));
}

TEST_F(Branches, ListReadsAgainOnRefreshNotice) {
  script.check([](Window& w) {
          EXPECT_EQ(column(w, 0), (V{"MEL", "SYD"}));
        })
      .check([](Window&) {
        // Plain SQL sends no notice by itself, so the test sends one while the list is open.
        runBranchSql("INSERT INTO branches (BRANCH, STATE) VALUES ('BNE', 'QLD')");
        ThisNetRefresh.send("|BRANCHES|");
      })
      .waitPosted(std::chrono::milliseconds(2000))
      .check([](Window& w) {
        // BNE can appear here only if the list has read the table again, since no form was used.
        // The wait before this check gives the posted notice up to two seconds to arrive.
        EXPECT_EQ(column(w, 0), (V{"BNE", "MEL", "SYD"}));
      })
      .type("Locator", "s")
      .check([](Window& w) { EXPECT_EQ(column(w, 0).front(), "SYD"); })
      .press("&Close");
  BrowseBRANCHES();
  expectCleanRun();
}
