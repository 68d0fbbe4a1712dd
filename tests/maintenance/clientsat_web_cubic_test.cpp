// Client web services and cubic conversion exceptions: the captions of the web-service
// line form, its service look-up and style A cancel; the cubic list of one client, a new
// row moved to another client, and the client form's record kept through the look-up.
#include <gtest/gtest.h>

#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/ui/request.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Both tests seed tables through SQL, queue window steps and checks in the fixture's script, and
// then call a maintenance procedure that works through those steps. The script has to be complete
// before that call, because the test regains control when the procedure returns. The windows and
// the test share global record buffers as well as GLOBALREQUEST and GLOBALRESPONSE, so each test
// sets the ones it depends on first. Results are read back with SQL and from the refresh lists
// collected in `sent`.
static auto* const clientsatWebCubicTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientsat_web"));

namespace {

class ClientWebAndCubic : public test::ScriptedTest {
 protected:
  // The tables are emptied before seeding, so neither test sees rows of the other. With ABC and
  // ACME as the stored clients, both NOSUCH and the partial code AC fail to match a client and
  // lead to the selection window.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CUSTWEBSRV", "CUSTCUBCONV", "SERVICE", "CUSTFILE"});
    test::exec("INSERT INTO service (SERVICE, DESCR) VALUES ('VAN', 'Van'), ('TRUCK', 'Truck')");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS) VALUES ('ABC', 'Abc Freight', 'A'), "
        "('ACME', 'Acme Metals', 'A')");
    // The buffer deliberately differs from the stored row, which is named plain "Abc Freight". If
    // a look-up read a client into this buffer and left it there, the "(edited)" text would be
    // lost and the checks below would see it.
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ABC";  // the client form's record, being edited
    CUSTFILE.NAME = "Abc Freight (edited)";
  }
};

}  // namespace

TEST_F(ClientWebAndCubic, AWebServiceLineShowsItsCaptionAndLooksUpItsService) {
  test::exec("INSERT INTO custwebsrv (CLIENT_CODE, LINE_NO, SERVICE_CODE) VALUES ('ABC', 2, 'VAN')");
  test::SentRefreshLists sent;
  script.expectWindow("Record Will Be Added  (New)")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["CWS:CLIENT_CODE"].value), "ABC");
        EXPECT_EQ(clip(w["CWS:LINE_NO"].value), "");
      })
      .type("CWS:LINE_NO", "2")
      .type("CWS:SERVICE_CODE", "VAN")  // a service: no selection window
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("CWS:LINE_NO", "3")
      .press("&OK");
  // The cleared buffer holds no client code, yet the form must open showing ABC, the code held in
  // CUSTFILE.
  CUSTWEBSRV = {};
  GLOBALREQUEST = request::Insert;
  // The insert calls UPDATECUSTWEBSRV and the change further down calls UpdateCUSTWEBSRV. The
  // names differ only in case, which makes them two identifiers in C++, so keep the spelling of
  // each call.
  UPDATECUSTWEBSRV();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);

  // TR is the start of TRUCK but not a service code itself, so the selection opens. Select is
  // pressed without choosing a row, which takes the one highlighted on opening.
  script.expectWindow("Record Will Be Changed  (ABC)")
      .type("CWS:SERVICE_CODE", "TR")
      .expectWindow("Select Service Code")
      .press("Select")
      .check([](Window& w) { EXPECT_EQ(clip(w["CWS:SERVICE_CODE"].value), "TRUCK"); })
      .press("&Cancel")
      .answer("Changes will be lost!", Button::No)  // stays open
      .press("&OK");
  CUSTWEBSRV = {};
  CUSTWEBSRV.CLIENT_CODE = "ABC";
  CUSTWEBSRV.LINE_NO = 2;
  ASSERT_EQ(ACCESS_CUSTWEBSRV.open(), 0);
  ASSERT_EQ(ACCESS_CUSTWEBSRV.tryFetch(CUSTWEBSRV.USER_ID_KEY), 0);
  ACCESS_CUSTWEBSRV.close();
  GLOBALREQUEST = request::Change;
  UpdateCUSTWEBSRV();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, LINE_NO, SERVICE_CODE FROM custwebsrv ORDER BY LINE_NO"),
            (V{"ABC|2|TRUCK", "ABC|3|VAN"}));
  // One list is expected for each of the three OK presses, including the one answered by the
  // duplicate key error. The count follows the attempts, not the two rows written.
  EXPECT_EQ(sent.lists(), (V{"|CUSTWEBSRV|", "|CUSTWEBSRV|", "|CUSTWEBSRV|"}));
}

TEST_F(ClientWebAndCubic, CubicExceptionsListOneClientAndTheLookUpKeepsTheClientFormsRecord) {
  test::exec(
      "INSERT INTO custcubconv (CLIENT_CODE, SERVICE, CUB_CONV) VALUES ('ABC', 'TRUCK', 250), "
      "('ACME', 'TRUCK', 300)");
  test::SentRefreshLists sent;
  script.expectWindow("Client Cubic Conversion Exceptions to the standard")
      .check([](Window& w) { EXPECT_EQ(test::shown(w, 2), V{" 250"}); })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(w["CSC:CLIENT_CODE"].value), "ABC"); })
      .type("CSC:SERVICE", "VAN")
      .press("&OK")  // kilograms left blank: the service's standard number
      .check([](Window& w) {
        EXPECT_EQ(test::shown(w, 1), (V{"TRUCK", "VAN"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("CSC:CLIENT_CODE", "NOSUCH")
      .expectWindow("Select Client")
      .press("Cancel")
      .check([](Window& w) {
        // Cancelling the selection neither clears the unknown code nor moves on: the entry keeps
        // NOSUCH and the focus, ready to be typed over.
        EXPECT_EQ(clip(w["CSC:CLIENT_CODE"].value), "NOSUCH");
        EXPECT_EQ(w.focus, w["CSC:CLIENT_CODE"].id);
      })
      .type("CSC:CLIENT_CODE", "AC")
      .expectWindow("Select Client")
      .chooseText("List", "ACME")
      .press("Select")
      .type("CSC:SERVICE", "VAN")
      .type("CSC:CUB_CONV", "180")
      .press("&OK")  // saved for ACME: gone from this client's list
      .check([](Window& w) {
        // The new row is in the table under ACME, so the list for ABC still shows its own two
        // services. The look-up has just chosen ACME, and CUSTFILE must nevertheless hold ABC with
        // its unsaved name.
        EXPECT_EQ(test::shown(w, 1), (V{"TRUCK", "VAN"}));
        EXPECT_EQ(CUSTFILE.CLIENT_CODE.clip(), "ABC");
        EXPECT_EQ(CUSTFILE.NAME.clip(), "Abc Freight (edited)");
      })
      .chooseText("List", "TRUCK")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .type("CSC:CUB_CONV", "260")
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .press("&Close");
  BrowseCUSTCUBCONV("ABC");
  expectCleanRun();
  // ABC's VAN row has 0 because the kilograms were left blank, and TRUCK keeps 250 because the
  // edit to 260 was abandoned.
  EXPECT_EQ(
      test::rowsOf("SELECT CLIENT_CODE, SERVICE, CUB_CONV FROM custcubconv ORDER BY CLIENT_CODE, SERVICE"),
      (V{"ABC|TRUCK|250", "ABC|VAN|0", "ACME|TRUCK|300", "ACME|VAN|180"}));
  // The two saved additions send one list each; the cancelled edit sends none.
  EXPECT_EQ(sent.lists(), (V{"|CUSTCUBCONV|CUSTCUBCONV|", "|CUSTCUBCONV|CUSTCUBCONV|"}));
  EXPECT_EQ(CUSTFILE.NAME.clip(), "Abc Freight (edited)");
}
