// The rate date list and form and the additional job charge list and form on the real
// server: what they store and show, duplicates, the write right, the refresh lists.
#include <gtest/gtest.h>

#include "dictionary/tables/addchglist.h"
#include "dictionary/tables/ratedates.h"
#include "maintenance/services/service_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted sessions through the rate date and job charge windows, then reads the tables back
// as joined text. Both lists share one fixture, which empties their two tables, so a test starts
// with no rows and builds what it needs through the forms. The script is queued first, the Browse
// call plays it to the closing button, and the SQL and refresh checks follow.
static auto* const servicesDatesChargesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_services_dates"));

namespace {

// Turns a result into one string per row, with columns joined by "|" and nulls written as
// "<null>". A charge row reads "Tailgate||35.00|20.00|1", where the empty second part is a blank
// flag.
V rows(const std::string& sql) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql)) << st.error().describe();
  V out;
  while (st.fetch()) {
    std::string row;
    // Statement columns count from 1, so the separator goes before the second and later ones.
    for (int i = 1; i <= st.columnCount(); ++i) row += (i > 1 ? "|" : "") + st.text(i).value_or("<null>");
    out.push_back(row);
  }
  return out;
}

class RateDates : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"RATEDATES", "ADDCHGLIST"});
  }
  test::SentRefreshLists sent;
};

TEST_F(RateDates, DatesAreKeptOncePerDayWithTheirWholeNote) {
  const std::string note99(99, 'n');
  script.expectWindow("Rate Increase Dates")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("RATD:RATE_DATE", "01/07/2026")
      .type("RATD:NOTES", note99)
      .press("&OK")
      .press("&Add")
      .type("RATD:RATE_DATE", "01/01/2026")
      .press("&OK")
      .check([](Window& w) {
        // The January date was entered second but is listed first, so the list is in date order.
        EXPECT_EQ(test::listColumn(w, 0), (V{"01/01/2026", "01/07/2026"}));
      })
      .press("&Add")
      .type("RATD:RATE_DATE", "01/07/2026")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .chooseText("List", "01/01/2026")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .press("&Close");
  BrowseRATEDATES();
  expectCleanRun();
  // Dates are typed day first: 01/07/2026 is stored as 2026-07-01. The query needs no ORDER BY,
  // since the January row was deleted and the duplicate refused.
  EXPECT_EQ(rows("SELECT RATE_DATE, NOTES FROM ratedates"), V{"2026-07-01|" + note99});
  // Two adds, the refused duplicate and the delete. A refused insert still sends its list.
  EXPECT_EQ(sent.lists(), (V{"|RATEDATES|", "|RATEDATES|", "|RATEDATES|", "|RATEDATES|"}));
}

TEST_F(RateDates, WithoutTheUpdateRightTheFormHidesOkAndWritesNothing) {
  test::TestRights rights;
  // The right is limited for the form and not for the list, so Add still opens the form.
  rights.set("UpdateRATEDATES", 0b01);
  script.press("&Add")
      .check([](Window& w) { EXPECT_TRUE(w["&OK"].hidden); })
      .type("RATD:RATE_DATE", "01/07/2026")
      .press("&Cancel")
      .answer("Save Record", Button::Yes)  // completes without writing
      .press("&Close");
  BrowseRATEDATES();
  expectCleanRun();
  EXPECT_TRUE(rows("SELECT RATE_DATE FROM ratedates").empty());
  EXPECT_TRUE(sent.lists().empty());
}

TEST_F(RateDates, AdditionalChargesKeepTheirFlagsAmountsAndUniqueDescriptions) {
  script.expectWindow("Additional Job Charges")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["ACL:STANDARD_CHG"].value)), ""); })  // zero shows blank
      .type("ACL:DESCRIPTION", "Tailgate")
      .press("ACL:FUEL_SURCHARGE_FLAG")
      .type("ACL:STANDARD_CHG", "35")
      .type("ACL:STANDARD_COST", "20")
      .press("OK")
      .press("&Add")
      .type("ACL:REC_ID", "40")
      .type("ACL:DESCRIPTION", "Hand unload")
      .press("OK")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"Hand unload", "Tailgate"}));
        // Hand unload was given no charge, and its zero is shown as blank here although the table
        // holds 0.00.
        EXPECT_EQ(test::listColumn(w, 1), (V{"", "35.00"}));
        EXPECT_EQ(test::listColumn(w, 3), (V{"", "Y"}));
        // Row 0 is Hand unload, whose number was typed by hand.
        EXPECT_EQ(test::listColumn(w, 4)[0], "40");
      })
      .press("&Add")
      .type("ACL:DESCRIPTION", "Tailgate")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("Cancel")
      .answer("Save Record", Button::No)
      .chooseText("List", "Tailgate")
      .press("&Edit")
      .press("ACL:FUEL_SURCHARGE_FLAG")
      .press("OK")
      .press("&Close");
  BrowseADDCHGLIST();
  expectCleanRun();
  // REC_ID > 0 yields 1 or 0, which tests that Tailgate received a number without fixing which
  // one.
  const V stored = rows(
      "SELECT DESCRIPTION, FUEL_SURCHARGE_FLAG, STANDARD_CHG, STANDARD_COST, REC_ID > 0 "
      "FROM addchglist ORDER BY DESCRIPTION");
  // Tailgate's flag was ticked on adding and cleared by the later edit, so it ends blank.
  EXPECT_EQ(stored, (V{"Hand unload||0.00|0.00|1", "Tailgate||35.00|20.00|1"}));
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT REC_ID) FROM addchglist"), V{"2"});
  // Two adds, the refused duplicate and the edit.
  EXPECT_EQ(sent.lists(), (V{"|ADDCHGLIST|", "|ADDCHGLIST|", "|ADDCHGLIST|", "|ADDCHGLIST|"}));
}

}  // namespace
