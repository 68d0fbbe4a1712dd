// Period-end summary lines on the real server: the dates the list opens with and reads
// by, the rights of its buttons, and the form of one line.
#include <gtest/gtest.h>

#include "dictionary/tables/control.h"
#include "dictionary/tables/pendsum.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Drives the period-end summary list through scripted operator events against a test database.
// Each test empties and reseeds the control and summary tables, queues key presses, answers and
// checks on the script, and only then calls the browse procedure, which plays them in order. The
// check lambdas therefore run while a window is open, not where they are written. What the browse
// leaves behind (stored rows, edited rights, refresh lists, the global response) is compared after
// it returns.
static auto* const pjobmaintSummariesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_summaries"));

namespace {

// Read once at start-up, so seeded rows and expected dates are offsets from one and the same day.
const Date kToday = Date::today();
std::string shown(Date d) { return formatDate(d, "@d6"); }

class Summaries : public test::ScriptedTest {
 protected:
  // The base set-up runs first; the tables are then emptied so that no test sees rows left by an
  // earlier one.
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "PENDSUM"});
    // Next period ends: weekly 30 days ago, fortnightly 23, monthly 7.
    test::exec("INSERT INTO control (REC_NO, NEXT_PEND_W, NEXT_PEND_F, NEXT_PEND_M) VALUES (1, '" +
               (kToday - 30).toSql() + "', '" + (kToday - 23).toSql() + "', '" + (kToday - 7).toSql() + "')");
    // The three lines sit around the range under test: -40 lies before the earliest next period
    // end, -30 falls exactly on it, and +10 lies after today, so it shows whether an upper bound
    // is applied.
    for (int offset : {-40, -30, 10})
      test::exec("INSERT INTO pendsum (PEND_DATE, TYPE, BILLING_PERIOD, SEQ, DESCRIPTION, AMOUNT) VALUES ('" +
                 (kToday + offset).toSql() + "', 'C', 'W', 1, 'Sales', -12.5)");
  }
  static V dates(Window& w) { return test::listColumn(w, 0); }
};

TEST_F(Summaries, ListReadsFromTheEarliestNextPeriodEnd) {
  script.expectWindow("Period End Summary File")
      .check([](Window& w) {
        // Of the three next period ends, 30, 23 and 7 days ago, the weekly one is the earliest and
        // becomes the From date.
        EXPECT_EQ(w["FR_DATE"].value, shown(kToday - 30));
        EXPECT_EQ(w["TO_DATE"].value, shown(kToday));
        // The row at -40 is cut by the From date, while the one at +10 is listed although the To
        // date already shows today.
        EXPECT_EQ(dates(w), (V{shown(kToday - 30), shown(kToday + 10)}));  // no upper bound yet
        EXPECT_EQ(test::listColumn(w, 4), (V{"-12.50", "-12.50"}));
      })
      .type("FR_DATE", "")
      .type("TO_DATE", "")
      .press("&Get Records")
      .check([](Window& w) {
        // Dates that were blanked come back as the opening defaults. Get Records now applies both
        // bounds, so the row at +10 drops out and only the one at -30 is left.
        EXPECT_EQ(w["FR_DATE"].value, shown(kToday - 30));
        EXPECT_EQ(w["TO_DATE"].value, shown(kToday));
        EXPECT_EQ(dates(w), (V{shown(kToday - 30)}));
      })
      .type("FR_DATE", shown(kToday - 40))
      .type("TO_DATE", "")
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(w["FR_DATE"].value, shown(kToday - 40));
        EXPECT_EQ(w["TO_DATE"].value, shown(kToday));
        // A typed From date is kept and only the blank To date is refilled. Both bounds include
        // their own day: the row at -40 is listed when From is -40.
        EXPECT_EQ(dates(w), (V{shown(kToday - 40), shown(kToday - 30)}));
      })
      .press("&Close");
  BrowsePENDSUM();
  expectCleanRun();
}

TEST_F(Summaries, ButtonsFollowTheirRights) {
  test::TestRights rights;
  // Bits count from the lowest in the order Access, Add, Change, Delete, so 0b0111 grants the
  // first three.
  rights.set("BrowsePENDSUM", 0b0111);  // no Delete
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["Delete"].hidden);
        EXPECT_FALSE(w["&Edit"].hidden);
      })
      .check([&rights](Window&) { rights.set("BrowsePENDSUM", 0b0011); })  // Access and Add
      .press("&Edit")  // its form runs and ends; the list regains the focus
      .press("Cancel")
      .check([](Window& w) {
        // The Change right was taken away while the list was open. Edit is hidden only because the
        // list reads the rights again once the form has ended.
        EXPECT_FALSE(w["&Add"].hidden);
        EXPECT_TRUE(w["&Edit"].hidden);
        EXPECT_TRUE(w["Delete"].hidden);
      })
      .key(Key::CtrlF8)
      .press("&Close");
  BrowsePENDSUM();
  expectCleanRun();
  // Ctrl+F8 in the list opens the rights for editing once, under the procedure's name and with its
  // four named rights.
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "BrowsePENDSUM Access|Add|Change|Delete||||||||||||||||||||||||||||");

  rights.set("BrowsePENDSUM", 0);
  // A separate source serves the refused call, because the fixture's script has already been
  // played to its end and judged.
  ScriptedEventSource s;
  setEventSource(&s);
  s.answer("AccessRestricted", Button::Ok);
  BrowsePENDSUM();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  // With no Access right the caller sees a cancelled request, after a single message.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The local source is about to go out of scope, so the fixture's script has to be put back
  // before the test ends.
  setEventSource(&script);
}

TEST_F(Summaries, AddedLineKeepsABlankTypeAndTheKeyRefusesTwins) {
  test::SentRefreshLists sent;
  // Queues one complete entry and returns the source, so that the caller can chain what follows.
  // TYPE is left out on purpose: the stored row must keep it blank.
  auto addLine = [](ScriptedEventSource& s) -> ScriptedEventSource& {
    return s.press("&Add")
        .expectWindow("Adding a Period End Summary")
        .type("PEND:PEND_DATE", shown(kToday))
        .type("PEND:BILLING_PERIOD", "Q")
        .type("PEND:SEQ", "-3")
        .type("PEND:PRINT_ACTION", "B")
        .type("PEND:DESCRIPTION", "Adjustment")
        .type("PEND:AMOUNT", "-7.25")
        .press("OK");
  };
  addLine(script);
  // The same key a second time is refused and the form stays open, so the script has to cancel it
  // and decline the save question before it can close the list.
  addLine(script)
      .answer("Duplicate Key Error", Button::Ok)
      .press("Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowsePENDSUM();
  expectCleanRun();
  // The leading bar is the blank TYPE. A single row proves that the refused twin was not stored.
  EXPECT_EQ(test::rowsOf("SELECT TYPE, BILLING_PERIOD, SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT FROM pendsum "
                         "WHERE PEND_DATE = CURDATE()"),
            (V{"|Q|-3|B|Adjustment|-7.25"}));
  // Two lists are expected although only one row is stored, so their number is not the number of
  // saved rows.
  EXPECT_EQ(sent.lists(), (V{"|PENDSUM|", "|PENDSUM|"}));
}

}  // namespace
