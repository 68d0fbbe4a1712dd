// Client call history and service discounts: a new call filled in with the client, now
// and the operator; calls newest first; the same date and time refused; the service of a
// discount looked up, chosen, or left blank.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custcall.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/picture.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Runs the call history and service discount windows for one client and compares their columns,
// then the stored rows, with what was typed. Each test stores its rows and queues the full script
// before BrowseCUSTCALL or BrowseCUSTDISC plays it, and the database is read only after that call
// returns. The fixture sets the global client record and login, which the tests share with the
// windows. Rows of a second client, OTHER, are there to show that the lists keep to the client
// they were given.
static auto* const clientsatCallsDiscountsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientsat_call"));

namespace {

class ClientSatellites : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CUSTCALL", "CUSTDISC", "SERVICE"});
    // TRAY and TRUCK share the letters TR, VAN is typed in full, and BIKE matches none of the
    // three; the discount test goes through each of these cases.
    test::exec(
        "INSERT INTO service (SERVICE, DESCR) VALUES ('VAN', 'Van'), ('TRUCK', 'Truck'), ('TRAY', 'Tray')");
    // The record is global, so it is cleared first to keep fields set by an earlier test out of
    // this one.
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "O'NEIL";  // the client form's record, a quote in the code
    GLO.LOGIN_ID = "ANNE";
  }
};

}  // namespace

TEST_F(ClientSatellites, ANewCallIsFilledInAndCallsShowNewestFirst) {
  // The earlier call is inserted first, so newest first can't come from the order of insertion.
  // The call of OTHER is the latest of all and would head the list if it were let in. The doubled
  // quote is how SQL writes O'NEIL.
  test::exec(
      "INSERT INTO custcall (CLIENT_CODE, CALL_DATE, CALL_TIME, CREATED_BY, CALL_NOTES) VALUES "
      "('O''NEIL', '2026-03-02', '10:30:00', 'BOB', 'Earlier'), "
      "('O''NEIL', '2026-03-02', '10:31:00', 'BOB', 'Later'), "
      "('OTHER', '2026-03-02', '10:32:00', 'BOB', 'Not theirs')");
  test::SentRefreshLists sent;
  const std::string today = formatDate(Date::today(), "@d6");
  script.expectWindow("Client Call History")
      .check([](Window& w) {
        EXPECT_EQ(test::shown(w, 3), (V{"Later", "Earlier"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([today](Window& w) {
        EXPECT_EQ(clip(w["CALL:CLIENT_CODE"].value), "O'NEIL");
        EXPECT_EQ(clip(w["CALL:CALL_DATE"].value), today);
        // Only checked for being filled in, since the clock moves between opening the form and
        // this check.
        EXPECT_FALSE(clip(w["CALL:CALL_TIME"].value).empty());
        EXPECT_EQ(clip(w["CALL:CREATED_BY"].value), "ANNE");
      })
      .type("CALL:CALL_DATE", "02/03/2026")
      .type("CALL:CALL_TIME", "10:30")  // the time of the earlier call
      .type("CALL:CALL_NOTES", "Wants a quote")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("CALL:CALL_TIME", "10:45")
      .press("OK")
      .check([](Window& w) {
        // After the refusal the form is still open, so changing the time alone is enough to save.
        // 10:45 is later than 10:31 and goes to the top.
        EXPECT_EQ(test::shown(w, 3), (V{"Wants a quote", "Later", "Earlier"}));
        EXPECT_EQ(test::shown(w, 1), (V{"10:45", "10:31", "10:30"}));
      })
      .type("Locator", "02/03/2026")  // a date searched for as the database writes it
      .check([](Window& w) { EXPECT_EQ(test::shown(w, 0).size(), 3u); })
      .type("Locator", "03/03/2026")
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 0).empty()); })
      .press("Clear Locator")
      .press("&Close");
  BrowseCUSTCALL("O'NEIL");
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT CREATED_BY, CALL_NOTES FROM custcall WHERE CALL_TIME = '10:45:00'"),
            V{"ANNE|Wants a quote"});
  // One call was stored but two lists are expected: the number matches the presses of OK, the
  // refused one included.
  EXPECT_EQ(sent.lists(), (V{"|CUSTCALL|", "|CUSTCALL|"}));
}

TEST_F(ClientSatellites, ADiscountsServiceIsLookedUpChosenOrLeftBlank) {
  // OTHER already has a discount for VAN. It must stay out of this list and must not stop O'NEIL
  // from getting one for the same service.
  test::exec("INSERT INTO custdisc (CLIENT_CODE, SERVICE, DISCOUNT) VALUES ('OTHER', 'VAN', 5)");
  test::SentRefreshLists sent;
  script.expectWindow("Service Discounts")
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 0).empty()); })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(w["CD:CLIENT_CODE"].value), "O'NEIL"); })
      .type("CD:SERVICE", "VAN")  // a service: no selection window
      .type("CD:DISCOUNT", "12.5")
      .press("OK")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("CD:SERVICE", "TR")
      .expectWindow("Select Service Code")
      .check([](Window& w) {
        // TR is no service in itself, so the selection opens with the two codes that begin with
        // it, in code order and without VAN.
        EXPECT_EQ(test::shown(w, 0), (V{"TRAY", "TRUCK"}));
      })
      .chooseText("List", "TRUCK")
      .press("Select")
      .check([](Window& w) { EXPECT_EQ(clip(w["CD:SERVICE"].value), "TRUCK"); })
      .type("CD:DISCOUNT", "-2")
      .press("OK")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("CD:SERVICE", "BIKE")
      .expectWindow("Select Service Code")
      .press("Close")
      .check([](Window& w) {
        // Closing the selection without a choice keeps what was typed and puts the focus back on
        // the field, so the entry can be corrected before saving.
        EXPECT_EQ(clip(w["CD:SERVICE"].value), "BIKE");
        EXPECT_EQ(w.focus, w["CD:SERVICE"].id);
      })
      .type("CD:SERVICE", "")  // blank: stored without a look-up
      .type("CD:DISCOUNT", "1")
      .press("OK")
      .check([](Window& w) {
        // Rows come in order of service, not of entry: the blank one was added last and sorts
        // first.
        EXPECT_EQ(test::shown(w, 0), (V{"", "TRUCK", "VAN"}));
        // Discounts are compared with their leading spaces, six characters wide with two decimals,
        // so -2 shows as " -2.00" and 12.5 as " 12.50".
        EXPECT_EQ(test::shown(w, 1), (V{"  1.00", " -2.00", " 12.50"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("CD:SERVICE", "VAN")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowseCUSTDISC("O'NEIL");
  expectCleanRun();
  // The refused second VAN leaves the first at 12.50, and the row of OTHER is unchanged.
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, SERVICE, DISCOUNT FROM custdisc ORDER BY CLIENT_CODE, SERVICE"),
            (V{"O'NEIL||1.00", "O'NEIL|TRUCK|-2.00", "O'NEIL|VAN|12.50", "OTHER|VAN|5.00"}));
  // Three discounts were saved and one was refused, which makes four presses of OK and four lists.
  EXPECT_EQ(sent.lists(), (V{"|CUSTDISC|", "|CUSTDISC|", "|CUSTDISC|", "|CUSTDISC|"}));
}
