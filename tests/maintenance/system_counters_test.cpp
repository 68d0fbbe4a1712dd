// The counter list and form on the real server: a last number set by hand is where the
// numbering service goes on from; the second "Access" right gates every change.
#include <gtest/gtest.h>

#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/unused_num_pool.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "services/settings/counters.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted operator input into the counter list and its form, then reads the table back with
// separate SQL. A test queues its steps first; they take effect when BrowseCOUNTERS runs, so the
// checks inside the script see a window at that step and the expectations after the call see the
// stored outcome. Both tests start from the same two counters, INV and PCJ. The first also asks
// GET_NEXT_NUMBER for numbers afterwards, which ties the edited row to the numbering that reads
// it.
static auto* const systemCountersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_counters"));

namespace {

// Takes the cells of one list column from top to bottom, counting columns from 0, with the padding
// trimmed so that a right-aligned number compares as plain text.
V column(Window& w, int col) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}

// A failed ASSERT leaves only this helper, not its caller. When it fails during SetUp, gtest skips
// the test body.
void run(const std::string& sql) {
  db::Statement st;
  ASSERT_TRUE(st.run(sql)) << st.error().describe();
}

// Returns -1 for a missing row and also for a null number, so -1 can't be mistaken for a counter
// standing at 0.
long long lastNumber(const std::string& counter) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = ?", {counter}));
  return st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// INV has seven digits so that the grouping shows in the list as 1,234,567, while PCJ at 17 needs
// none.
class Counters : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"COUNTERS", "UNUSED_NUM_POOL"});
    run("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 1234567, 'Jobs')");
    run("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('PCJ', 17, 'Receipts')");
  }
};

}  // namespace

// One run covers edit, refused add, repeated add and delete. After the duplicate message the
// script goes on typing without expecting a new window, because the refused form stays open with
// its entries.
TEST_F(Counters, LastNumberSetByHandIsWhereNumberingGoesOn) {
  test::SentRefreshLists sent;
  script.expectWindow("Counters File")
      .check([](Window& w) {
        EXPECT_EQ(column(w, 0), (V{"INV", "PCJ"}));
        EXPECT_EQ(column(w, 1), (V{"1,234,567", "17"}));
        EXPECT_EQ(w.listOf(w["List"]).columns[1].align, 'R');
      })
      .chooseText("List", "INV")
      .press("&Edit")
      .expectWindow("Changing a Counter")
      .type("CNT:LAST_NUM_USED", "5000")  // lower than before: taken as typed
      .press("OK")
      .check([](Window& w) {
        EXPECT_EQ(column(w, 1), (V{"5,000", "17"}));
      })
      .press("&Add")
      .expectWindow("Adding a Counter")
      .type("CNT:COUNTER_NAME", "PCJ")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("CNT:COUNTER_NAME", "ANY NAME")
      .type("CNT:DESCRIPTION", "Never asked for")
      .press("OK")
      .check([](Window& w) {
        // The new name comes first although it was added last: the list is ordered by name.
        EXPECT_EQ(column(w, 0), (V{"ANY NAME", "INV", "PCJ"}));
      })
      .chooseText("List", "PCJ")
      .key(Key::Delete, "List")
      .answer("Confirm Delete", Button::Yes)
      .press("&Close");
  BrowseCOUNTERS();
  expectCleanRun();
  EXPECT_EQ(lastNumber("INV"), 5000);
  EXPECT_EQ(lastNumber("PCJ"), -1);
  // Three changes reach the table (edit, add, delete) and one add is refused, yet four lists are
  // expected, so this count is not the number of rows written.
  EXPECT_EQ(sent.lists(), (V{"|COUNTERS|", "|COUNTERS|", "|COUNTERS|", "|COUNTERS|"}));
  GLO.USE_NUM_POOL = "N";
  // 5000 + 1, counted from the number typed in the form and not from the seeded 1234567.
  EXPECT_EQ(GET_NEXT_NUMBER("INV"), 5001u);
  EXPECT_EQ(GET_NEXT_NUMBER("PCJ"), 1u);  // a deleted counter starts again
}

TEST_F(Counters, RightsGateOpeningAndEveryChange) {
  test::TestRights rights;
  rights.set("BrowseCOUNTERS", 0);
  script.answer("AccessRestricted", Button::Ok);
  BrowseCOUNTERS();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(script.opened().empty());

  // Bit 0 is the first "Access" and opens the list; bit 1, the second one, is left off, so the
  // list can be read but not changed.
  rights.set("BrowseCOUNTERS", 0b01);
  script.expectWindow("Counters File")
      .check([](Window& w) {
        for (const char* b : {"&Add", "&Edit", "Delete"}) EXPECT_TRUE(w[b].disabled) << b;
        EXPECT_EQ(column(w, 0), (V{"INV", "PCJ"}));
      })
      .doubleClick("List", 0)  // opens nothing
      .key(Key::Insert, "List")
      .key(Key::Delete, "List")
      .key(Key::CtrlF8)
      .press("&Close");
  BrowseCOUNTERS();
  expectCleanRun();
  // A single title proves that neither the double click nor the Insert key opened a form.
  EXPECT_EQ(script.titles(), (V{"Counters File"}));
  EXPECT_EQ(lastNumber("INV"), 1234567);
  ASSERT_EQ(rights.edited.size(), 1u);
  // The two leading names stand in bit order, which is how the masks above are to be read.
  EXPECT_EQ(rights.edited[0], "BrowseCOUNTERS Access|Access||||||||||||||||||||||||||||||");
}
