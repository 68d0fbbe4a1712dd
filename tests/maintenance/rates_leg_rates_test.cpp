// Leg-specific client rates: the list of the client in the client buffer, a new rate
// taking that client's code, look-ups kept as typed when cancelled, the duplicate key.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rates_windows.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const ratesLegRatesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_rates_leg"));

namespace {

// Sets up one rate for each of two clients and names the client through the record buffer, which
// is where the list window takes it from.
class LegRates : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CUSTRATES", "SERVICE", "LOCFILE"});
    test::exec("INSERT INTO service (SERVICE, DESCR) VALUES ('VAN', 'Van')");
    test::exec("INSERT INTO locfile (LOC) VALUES ('CARLTON'), ('RICHMOND')");
    // Both clients have the same leg and service, so the client code alone separates the rows, and
    // the key must include it for both to fit. The doubled quote is how SQL writes the single one
    // in O'NEIL.
    test::exec(
        "INSERT INTO custrates (CLIENT_CODE, FR_LOC, TO_LOC, SERVICE, CLIENT_CHARGE, COST_AMT) VALUES "
        "('O''NEIL', 'CARLTON', 'RICHMOND', 'VAN', 20, 12), ('OTHER', 'CARLTON', 'RICHMOND', 'VAN', 5, 1)");
    // The buffer is global and outlives a test, so it is cleared before the code is set. It has to
    // be filled before BrowseCUSTRATES is called.
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "O'NEIL";  // blank-padded in the buffer, a quote in the code
  }
};

}  // namespace

TEST_F(LegRates, TheListShowsTheClientsRatesAndANewRateTakesItsCode) {
  test::SentRefreshLists sent;
  // Column 5 is the client code. One row proves both that the rate of OTHER is left out and that
  // the quote in the code does not upset the query.
  script.expectWindow("Leg Specific Rates")
      .check([](Window& w) { EXPECT_EQ(test::shown(w, 5), std::vector<std::string>{"O'NEIL"}); })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(w["CR:CLIENT_CODE"].value), "O'NEIL"); })
      .type("CR:FR_LOC", "RICH")
      .expectWindow("City/Town/Suburb File")
      .press("Select")
      .type("CR:TO_LOC", "NOWHERE")
      .expectWindow("City/Town/Suburb File")
      .press("Close")
      .type("CR:SERVICE", "VAN")
      .type("CR:CLIENT_CHARGE", "15.50")
      .press("OK")  // saved with the location as typed
      .check([](Window& w) {
        // The rows run by from-location, so the new one, whose RICH became RICHMOND in the
        // selection, comes second.
        EXPECT_EQ(test::shown(w, 0), (std::vector<std::string>{"CARLTON", "RICHMOND"}));
      })
      .chooseText("List", "CARLTON")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("CR:FR_LOC", "CARLTON")
      .type("CR:TO_LOC", "RICHMOND")
      .type("CR:SERVICE", "VAN")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowseCUSTRATES();
  expectCleanRun();
  // NOWHERE is stored although no such location exists, because closing the selection keeps the
  // entry. The cost was not typed and is 0.00. The first row still has 20.00, so the refused
  // duplicate did not overwrite it.
  EXPECT_EQ(
      test::rowsOf(
          "SELECT FR_LOC, TO_LOC, SERVICE, CLIENT_CHARGE, COST_AMT FROM custrates WHERE CLIENT_CODE = "
          "'O''NEIL' ORDER BY FR_LOC"),
      (std::vector<std::string>{"CARLTON|RICHMOND|VAN|20.00|12.00", "RICHMOND|NOWHERE|VAN|15.50|0.00"}));
  // The saved rate and the refused duplicate each sent a list; the cancel did not.
  EXPECT_EQ(sent.lists(), (std::vector<std::string>{"|CUSTRATES|", "|CUSTRATES|"}));
}
