// The client list on the real server: the status choice with its count, and a client
// added through the form with the defaults of a new client.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/ratedates.h"
#include "maintenance/clients/client_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted steps against the client list and its windows, then checks what they showed and
// what the database holds. The window tests queue their steps on script first, and
// BrowseCUSTFILE() then runs them, so that call follows the whole script and expectCleanRun()
// follows the call. CountOfEachStatusChoice opens no window and asks maint::countClients directly.
// The expected lists and counts rest on the three clients the fixture stores before each test.
static auto* const clientsListTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clients_list"));

namespace {

V codesShown(Window& w) { return test::listColumn(w, 0); }
std::string countShown(Window& w) { return clip(left(w["RecordCount"].value)); }

class ClientList : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CUSTFILE", "RATEDATES", "CUSTCONT", "PJOB", "INV", "PCJFILE"});
    // CRUX has a blank status and is expected among the active clients, so Active gives 2,
    // Inactive 1 and All 3.
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME) VALUES ('ACME', 'A', 'Acme'), ('BOLT', 'I', "
        "'Bolt'), "
        "('CRUX', '', 'Crux')");
  }
};

TEST_F(ClientList, StatusChoiceTakesEffectOnGetRecords) {
  struct Case {
    const char* status;
    V codes;
    const char* count;
  };
  script.expectWindow("Client File").check([](Window& w) {
    EXPECT_EQ(clip(w["SEL_STATUS"].value), "Active");
    EXPECT_EQ(codesShown(w), (V{"ACME", "CRUX"}));
    EXPECT_EQ(countShown(w), "2");
  });
  // The drop-down alone changes nothing shown.
  script.type("SEL_STATUS", "Inactive").check([](Window& w) {
    EXPECT_EQ(codesShown(w), (V{"ACME", "CRUX"}));
  });
  // The list already shows Active, so Inactive comes first to make a change visible, and Active
  // comes last to leave ACME and CRUX for the locator step. The check captures c by value because
  // it runs after this loop and its temporary cases are gone.
  for (const Case& c : {Case{"Inactive", {"BOLT"}, "1"}, Case{"All", {"ACME", "BOLT", "CRUX"}, "3"},
                        Case{"Active", {"ACME", "CRUX"}, "2"}})
    script.type("SEL_STATUS", c.status).press("&Get Records").check([c](Window& w) {
      EXPECT_EQ(codesShown(w), c.codes) << c.status;
      EXPECT_EQ(countShown(w), c.count) << c.status;
    });
  script.type("Locator", "CR")
      .check([](Window& w) { EXPECT_EQ(codesShown(w), (V{"CRUX"})); })
      .press("&Close");
  BrowseCUSTFILE();
  expectCleanRun();
}

TEST_F(ClientList, CountOfEachStatusChoice) {
  EXPECT_EQ(maint::countClients("Active"), 2);
  EXPECT_EQ(maint::countClients("Inactive"), 1);
  EXPECT_EQ(maint::countClients("All"), 3);
}

TEST_F(ClientList, NewClientStartsWithItsDefaultsAndTheLatestRateDate) {
  // Two dates are stored so that the latest can be told from the other; both rate date fields of
  // the new client must take 2024-07-01.
  test::exec("INSERT INTO ratedates (RATE_DATE) VALUES ('2023-07-01'), ('2024-07-01')");
  GLO.LOGIN_ID = "CLERK";
  // Declared before the list is opened, so that it is in place when the form saves.
  test::SentRefreshLists sent;
  script.press("&Add")
      .expectWindow("Adding a Client Record")
      .type("CST:CLIENT_CODE", "DELTA")
      .type("CST:NAME", "Delta Freight")
      .press("&OK")
      .check([](Window& w) {
        // DELTA shows without a new choice of status because it is stored with status A, which
        // takes the count from 2 to 3.
        EXPECT_EQ(codesShown(w), (V{"ACME", "CRUX", "DELTA"}));
        EXPECT_EQ(countShown(w), "3");
      })
      .press("&Close");
  BrowseCUSTFILE();
  expectCleanRun();
  const std::string today = Date::today().toSql();
  EXPECT_EQ(
      test::rowsOf("SELECT BILLING_PER, EXPORT_INVOICES, FUEL_SURCHARGE_FLAG, REF_LEN, STATUS, CREDIT_LIMIT, "
                   "CREATED, CREATED_BY, RATE_DATE1, RATE_DATE2, RATE_DATE_CHANGE FROM custfile "
                   "WHERE CLIENT_CODE = 'DELTA'"),
      (V{"W|Y|1|1|A|999999|" + today + "|CLERK|2024-07-01|2024-07-01|" + today}));
  EXPECT_EQ(sent.lists(), (V{maint::kClientRefreshList}));
  // GLO outlives the test, so the login is cleared for the tests that follow. A failed EXPECT does
  // not return early, so this line is still reached.
  GLO.LOGIN_ID.clear();
}

}  // namespace

// The contacts button opens the selected client's contacts, and the list afresh after.
TEST_F(ClientList, ContactsOfTheSelectedClient) {
  // One contact for each of two clients, so a window that ignored the chosen client would show two
  // rows.
  test::exec("INSERT INTO custcont (CLIENT_CODE, NAME) VALUES ('CRUX', 'Cara'), ('ACME', 'Al')");
  script.chooseText("List", "CRUX")
      .press("Contacts for Selected Client")
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Client Contacts");
        EXPECT_EQ(test::listColumn(w, 0), (V{"CRUX"}));  // one contact: the chosen client's
      })
      .press("Close")
      .check([](Window& w) { EXPECT_EQ(w.title, "Client File"); })
      .press("&Close");
  BrowseCUSTFILE();
  expectCleanRun();
}
