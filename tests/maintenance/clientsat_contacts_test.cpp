// Client contacts: the list of the client it was given, a new contact taking that code,
// the mailing choices stored as chosen, the duplicate name refused within one client.
#include <gtest/gtest.h>

#include "dictionary/tables/custcont.h"
#include "maintenance/clientsat/client_satellites.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Works through the contact list and its form: adding, a refused duplicate, editing and deleting,
// with the stored rows compared at the end. The steps are queued on script and played by the
// browse call that follows them, which is handed the client code as its argument. The fixture
// gives O'NEIL and OTHER one contact each, so a list or a delete that strayed beyond its client
// would show.
static auto* const clientsatContactsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientsat_cont"));

namespace {

class Contacts : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CUSTCONT"});
    test::exec(
        "INSERT INTO custcont (CLIENT_CODE, NAME, POSITION, EMAIL_INVOICE) VALUES "
        "('O''NEIL', 'MARY', 'Clerk', ''), ('OTHER', 'JOHN', 'Boss', 'Y')");
  }
};

}  // namespace

TEST_F(Contacts, TheListShowsTheClientsContactsAndANewContactTakesItsCode) {
  test::SentRefreshLists sent;
  script.expectWindow("Client Contacts")
      .check([](Window& w) { EXPECT_EQ(test::shown(w, 1), V{"MARY"}); })
      .press("Add")
      .expectWindow("Adding a Contact Record")
      .check([](Window& w) { EXPECT_EQ(clip(w["CSTC:CLIENT_CODE"].value), "O'NEIL"); })
      .type("CSTC:NAME", "JOHN")  // another client's contact name is free here
      .type("CSTC:MOBILE", "0400 111 222")
      .press("CSTC:EMAIL_INVOICE")
      .type("CSTC:EMAIL_INVOICE_FORMAT", "XLS")
      .press("CSTC:EMAIL_ACTIVITY")
      .type("CSTC:EMAIL_ACTIVITY_FORMAT", "ALL")
      .type("CSTC:NOTES", "Ring before noon.\nAsk for Mary if away.")
      .press("OK")
      .check([](Window& w) {
        // JOHN was added after MARY but is listed first, as the list is in order of name.
        EXPECT_EQ(test::shown(w, 1), (V{"JOHN", "MARY"}));
        // Pressing the invoice box turned it on, which is stored and shown as Y; MARY's was never
        // set and stays blank.
        EXPECT_EQ(test::shown(w, 6), (V{"Y", ""}));
      })
      .press("Add")
      .expectWindow("Adding a Contact Record")
      .type("CSTC:NAME", "MARY")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .chooseText("List", "MARY")
      .press("Edit")
      .expectWindow("Changing a Contact Record")
      .type("CSTC:POSITION", "Manager")
      .press("OK")
      .check([](Window& w) {
        EXPECT_EQ(test::shown(w, 2), (V{"", "Manager"}));
      })
      .press("Close");
  // The code is passed with trailing blanks, yet MARY must still be found and the new contact
  // stored under O'NEIL.
  BROWSECUSTCONT("O'NEIL   ");
  expectCleanRun();
  // The notes must come back with their line break, and MARY's row differs from the fixture's only
  // in the position.
  EXPECT_EQ(
      test::rowsOf("SELECT CLIENT_CODE, NAME, POSITION, MOBILE, EMAIL_INVOICE, EMAIL_INVOICE_FORMAT, "
                   "EMAIL_ACTIVITY, EMAIL_ACTIVITY_FORMAT, NOTES FROM custcont ORDER BY CLIENT_CODE, NAME"),
      (V{"O'NEIL|JOHN||0400 111 222|Y|XLS|Y|ALL|Ring before noon.\nAsk for Mary if away.",
         "O'NEIL|MARY|Manager||||||", "OTHER|JOHN|Boss||Y||||"}));
  // One list for each press of OK: JOHN added, the second MARY refused, and MARY edited.
  EXPECT_EQ(sent.lists(), (V{"|CUSTCONT|", "|CUSTCONT|", "|CUSTCONT|"}));
}

TEST_F(Contacts, AClientWithoutContactsShowsAnEmptyListAndADeleteAsksFirst) {
  script.expectWindow("Client Contacts")
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 0).empty()); })
      .press("Close");
  BrowseCUSTCONT("NOBODY");
  expectCleanRun();

  // A second script in the same test, queued once the first run has been checked. MARY is the only
  // row, and answering No must leave her there for the second Delete to remove.
  script.expectWindow("Client Contacts")
      .press("Delete")
      .answer("Confirm Delete", Button::No)
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 0).empty()); })
      .press("Close");
  BrowseCUSTCONT("O'NEIL");
  expectCleanRun();
  // Only the contact of O'NEIL is gone; JOHN belongs to OTHER and stays.
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, NAME FROM custcont"), V{"OTHER|JOHN"});
}
