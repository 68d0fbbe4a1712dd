// Driver cost rates: the list of one rate date narrowed by service and driver-code
// prefixes, the copy of a rate into a new row, the form's start values, look-ups,
// refresh list and rights.
#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/ui/request.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const ratesDriverRatesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_rates_driver"));

namespace {

// The record ids the list shows, in its order.
std::vector<std::string> ids(Window& w) {
  // Column 10 holds the record id, padded on the left. For an all-blank cell the search gives
  // npos, and erase then empties the text instead of failing.
  auto out = test::shown(w, 10);
  for (auto& id : out) id.erase(0, id.find_first_not_of(' '));
  return out;
}

// Gives each test six rates with ids 1 to 6, five of them under the newest date. Tests recognise a
// row they added by an id above 6, so further rows here would need those conditions changed.
class DriverRates : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVRATES", "RATEDATES", "SERVICE", "LOCFILE"});
    test::exec("INSERT INTO ratedates (RATE_DATE) VALUES ('2024-01-01'), ('2025-07-01')");
    // EX is the beginning of EXP, so the prefix EX must find both services.
    test::exec(
        "INSERT INTO service (SERVICE, DESCR) VALUES ('EX', 'Express'), ('EXP', 'Priority'), ('LOC', "
        "'Local')");
    // The name has 29 characters. Its first twenty end in the blank after NAME, so a cut at twenty
    // reads back as ALPHA LOCATION NAME.
    test::exec("INSERT INTO locfile (LOC) VALUES ('ALPHA LOCATION NAME LONGER 20')");
    // Six markers: id, date, service, driver code, basic cost and weight break usage. The item
    // break usage is S in each row.
    const char* sql =
        "INSERT INTO drivrates (REC_ID, RATE_DATE, SERVICE, FR_LOC, TO_LOC, DRIVER_CODE, BASIC_COST, "
        "WEIGHT_BRK_USAGE, ITEM_BRK_USAGE) VALUES (?, ?, ?, '', '', ?, ?, ?, 'S')";
    // The one rate with usage L, so a copy of it shows whether the usage is taken over or starts
    // afresh.
    test::exec(sql, {1, "2025-07-01", "EX", 12, "10.00", "L"});
    test::exec(sql, {2, "2025-07-01", "EXP", 125, "11.00", "S"});
    // Three drivers under one service, entered out of order: 1200, 0 and 21 tell numeric order
    // from text order, and a prefix match from a match anywhere in the code.
    test::exec(sql, {3, "2025-07-01", "LOC", 1200, "12.00", "S"});
    test::exec(sql, {4, "2025-07-01", "LOC", 0, "13.00", "S"});
    test::exec(sql, {5, "2025-07-01", "LOC", 21, "14.00", "S"});
    test::exec(sql, {6, "2024-01-01", "EX", 12, "9.00", "S"});
  }
  test::TestRights rights;
};

}  // namespace

TEST_F(DriverRates, ListShowsTheNewestDateAndGetRecordsNarrowsIt) {
  struct Case {
    const char* date;
    const char* service;
    const char* driver;
    std::vector<std::string> ids;
  };
  // The driver code is a number but is matched as text from its first digit: 2 finds 21 and not
  // 1200, although 1200 contains a 2.
  const std::vector<Case> cases = {
      {"01/07/2025", "EX", "", {"1", "2"}},
      {"01/07/2025", "", "12", {"1", "2", "3"}},  // drivers 12, 125 and 1200
      {"01/07/2025", "LOC", "2", {"5"}},
      {"01/01/2024", "", "", {"6"}},
  };
  script.expectWindow("Driver Rates File").check([](Window& w) {
    // Services come first, then drivers by number: under LOC that is 0, 21, 1200, which are ids 4,
    // 5, 3. Text order would put 1200 before 21.
    EXPECT_EQ(ids(w), (std::vector<std::string>{"1", "2", "4", "5", "3"}));
    EXPECT_EQ(test::shown(w, 2)[2], "");  // driver 0 shows blank
  });
  for (const auto& c : cases) {
    // The driver prefix goes into the entry named SEL_RATE_CODE. All three entries are typed for
    // each case because the window keeps the values of the one before.
    script.type("SEL_RATE_DATE", c.date)
        .type("SEL_SERVICE", c.service)
        .type("SEL_RATE_CODE", c.driver)
        .press("&Get Records")
        .check([c](Window& w) {
          auto shown = ids(w);
          // The cases test which rows are found and not their order, so the ids are sorted; as
          // single digits they sort correctly as text.
          std::sort(shown.begin(), shown.end());
          EXPECT_EQ(shown, c.ids) << c.service << "/" << c.driver;
        });
  }
  script.press("&Close");
  BrowseDRIVRATES();
  expectCleanRun();
}

TEST_F(DriverRates, ACopySavedIsANewRowAndTheSourceStaysAsItWas) {
  test::SentRefreshLists sent;
  script.expectWindow("Driver Rates File")
      .chooseText("List", "EX")
      .press("Copy Selected Rate")
      .expectWindow("Adding a Driver Cost Rate")
      .check([](Window&) {
        EXPECT_EQ(DRIVRATES.WEIGHT_BRK_USAGE.clip(), "S");  // not the source's 'L'
        // Unlike the usage, the cost is carried over from rate 1.
        EXPECT_EQ(DRIVRATES.BASIC_COST.value(), Decimal(10));
      })
      .press("OK")  // the same five key values: refused
      .answer("Duplicate Key Error", Button::Ok)
      .type("DR:DRIVER_CODE", "0")
      .press("OK")
      .press("&Close");
  BrowseDRIVRATES();
  expectCleanRun();
  // The new id is not fixed, so the query asks whether it is above 6: 0 marks the source and 1 the
  // copy. The source still has driver 12 and usage L. The date condition keeps out rate 6, which
  // has the same service.
  EXPECT_EQ(
      test::rowsOf(
          "SELECT REC_ID > 6, DRIVER_CODE, BASIC_COST, WEIGHT_BRK_USAGE FROM drivrates WHERE SERVICE = 'EX' "
          "AND RATE_DATE = '2025-07-01' ORDER BY REC_ID"),
      (std::vector<std::string>{"0|12|10.00|L", "1|0|10.00|S"}));
  // One list for the refused save and one for the good one.
  EXPECT_EQ(sent.lists(), (std::vector<std::string>{"|DRIVRATES|", "|DRIVRATES|"}));
}

// LO and ALPHA match no row exactly, so each opens its selection, and Select without choosing
// takes the row highlighted there. The driver code is not typed and is stored as 0.
TEST_F(DriverRates, ANewRateStartsScaledAndTakesTwentyCharactersOfALocation) {
  script.expectWindow("Driver Rates File")
      .press("&Add")
      .expectWindow("Adding a Driver Cost Rate")
      .check([](Window&) {
        EXPECT_EQ(DRIVRATES.WEIGHT_BRK_USAGE.clip(), "S");
        EXPECT_EQ(DRIVRATES.ITEM_BRK_USAGE.clip(), "S");
      })
      .type("DR:RATE_DATE", "01/07/2025")
      .type("DR:SERVICE", "LO")
      .expectWindow("Select Service Code")
      .press("Select")
      .type("DR:FR_LOC", "ALPHA")
      .expectWindow("City/Town/Suburb File")
      .press("Select")
      .press("OK")
      .press("&Close");
  BrowseDRIVRATES();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT SERVICE, FR_LOC, DRIVER_CODE FROM drivrates WHERE REC_ID > 6"),
            std::vector<std::string>{"LOC|ALPHA LOCATION NAME|0"});
}

// Three ways to write are tried without the right: OK is disabled, Cancel answered with Yes saves
// nothing, and the Delete key on the list is refused with a message.
TEST_F(DriverRates, WithoutUpdateTheOkButtonIsDisabledAndNothingIsWritten) {
  rights.set("UpdateDRIVRATES", 1);
  script.expectWindow("Driver Rates File")
      .chooseText("List", "LOC")
      .press("&Edit")
      .expectWindow("Changing a Driver Cost Rate")
      .check([](Window& w) { EXPECT_TRUE(w["OK"].disabled); })
      .type("DR:BASIC_COST", "99")
      .press("&Cancel")
      .answer("Save Record", Button::Yes)
      .key(Key::Delete, "List")
      .answer("AccessRestricted", Button::Ok)
      .press("&Close");
  BrowseDRIVRATES();
  expectCleanRun();
  // 10 + 11 + 12 + 13 + 14 + 9 gives 69. A stored cost of 99 would change the sum, a deleted rate
  // the count.
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*), SUM(BASIC_COST) FROM drivrates"),
            std::vector<std::string>{"6|69.00"});
}
