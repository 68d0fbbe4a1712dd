// The charge groups and their rates, the warehouse services and their rates, and the
// carriers, through their windows: add, change, a code that exists already, delete (also
// of a code other rows carry), the look-ups of the rate forms, and the lists' headings.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/carrier.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/masters/master_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test::wh;

// Drives the master file windows from scripts and compares what they show with what the tables
// hold afterwards. A test first queues the windows it expects, with the entries, buttons, message
// answers and checks for each. The Browse or Select call that follows plays the queue, and
// expectCleanRun comes before the tables are read. The fixture seeds the masters before each test,
// so the expected lists and counts start from the seeded rows. Tests and windows also share
// globals: GLO for the login, GLOBALREQUEST and GLOBALRESPONSE for selections, and the CARRIER
// record.
static auto* const masterFilesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("wh_master_files"));

namespace {

using Texts = std::vector<std::string>;

// Reads one column of the control named "List", top row first, so a comparison with the result
// checks the sort order as well as the contents. The column counts from 0 and is not
// range-checked: it must exist in each row.
Texts masterFilesColumn(Window& w, int col) {
  Texts out;
  for (const auto& r : w.listOf(w["List"]).rows)
    out.push_back(clip(r.cells[static_cast<std::size_t>(col)].text));
  return out;
}

// Takes the headings from left to right, so a test that compares them also fixes the order of the
// columns that masterFilesColumn addresses by number.
Texts masterFilesHeadings(Window& w) {
  Texts out;
  for (const auto& c : w.listOf(w["List"]).columns) out.push_back(c.header);
  return out;
}

// The fixture of these tests: a scripted window run that starts from the seeded masters under a
// known login.
class MasterFiles : public test::ScriptedTest {
 protected:
  // The base set-up comes first, then the login, which the Carriers test expects to find in
  // CREATED_BY. seedMasters supplies the rows the scripts lean on, such as the groups BULK and
  // LOOSE.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    GLO.LOGIN_ID = "TESTER";
    seedMasters();
  }
  // The invariants are checked before the base class takes its set-up down, so a test must leave
  // its tables in a state that still satisfies them.
  void TearDown() override {
    expectInvariants();
    test::ScriptedTest::TearDown();
  }
};

}  // namespace

// One group goes through its whole life: added as CHILLED, renamed to FROZEN, then deleted. The
// seeded BULK provides the duplicate and the seeded LOOSE the refused delete, so the table ends
// with the two groups it began with.
TEST_F(MasterFiles, ChargeGroups) {
  script.expectWindow("Product Charge Groups")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PROCC:CHARGE_GROUP", "chilled")  // kept in capitals
      .press("OK")
      .expectWindow("Product Charge Groups")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PROCC:CHARGE_GROUP", "bulk")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")  // the form stays open
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Product Charge Groups")
      .chooseText("List", "CHILLED")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("PROCC:CHARGE_GROUP", "FROZEN")
      .press("OK")
      .expectWindow("Product Charge Groups")
      .chooseText("List", "LOOSE")  // product U1 is priced by it
      .press("Delete")
      .answer("This charge group cannot be changed or deleted as there are products that use it.", Button::Ok)
      .expectWindow("Product Charge Groups")
      .chooseText("List", "FROZEN")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Product Charge Groups")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesHeadings(w), (Texts{"Charge Group"}));
        // FROZEN is gone and CHILLED did not come back beside it, which shows that the edit
        // renamed the row instead of adding a second one.
        EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"BULK", "LOOSE"}));
      })
      .press("Close");
  BrowsePRODUCT_CG();
  expectCleanRun();
  // Reads the table itself, as the check in the window proves only what the list displayed. The
  // ORDER BY makes the result independent of the order in which the rows were stored.
  EXPECT_EQ(rows("SELECT CHARGE_GROUP FROM product_cg ORDER BY 1"), (Texts{"BULK", "LOOSE"}));
}

// LOOSE starts with three rates. The first run adds a Pallet Storage rate and changes its last
// price, while a duplicate and a form without a valid group are both cancelled; the second run
// deletes the new rate again.
TEST_F(MasterFiles, ChargeGroupRates) {
  script.expectWindow("Charge Group Rates")
      .check([](Window& w) {
        // Four rates need three limits between them, hence "up to" three times. The headings
        // repeat, so only their positions tell the limits apart.
        EXPECT_EQ(masterFilesHeadings(w), (Texts{"Charge Group", "Charge Type", "Rate 1", "up to", "Rate 2",
                                                 "up to", "Rate 3", "up to", "Rate 4 thereafter", "ID"}));
      })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PRSRV:CHARGE_GROUP", "lo")  // no such group: the groups that begin with it
      .expectWindow("Select Product Charge Group")
      .check([](Window& w) { EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"LOOSE"})); })
      .chooseText("List", "LOOSE")
      .press("Select")
      .expectWindow("Record Will Be Added")
      .type("PRSRV:CHARGE_TYPE", "Pallet Storage")
      .type("PRSRV:RATE_1", "2.00")
      .type("PRSRV:BREAK_1", "10")
      .type("PRSRV:RATE_4", "0.75")
      .press("OK")
      .expectWindow("Charge Group Rates")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PRSRV:CHARGE_GROUP", "*all")  // every group
      .expectWindow("Select Product Charge Group")
      .check([](Window& w) {
        // BULK is here although it does not begin with the typed text; the prefix "lo" further up
        // left LOOSE alone.
        EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"BULK", "LOOSE"}));
      })
      .chooseText("List", "LOOSE")
      .press("Select")
      .expectWindow("Record Will Be Added")
      .type("PRSRV:CHARGE_TYPE", "Unit In")  // LOOSE has its Unit In rate
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Charge Group Rates")
      .chooseText("List", "0.75")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("PRSRV:RATE_4", "0.80")
      .press("OK")
      .expectWindow("Charge Group Rates")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PRSRV:CHARGE_GROUP", "NONE")  // nothing begins with it: nothing to choose
      .expectWindow("Select Product Charge Group")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .close()
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["PRSRV:CHARGE_GROUP"].id); })
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Charge Group Rates")
      .press("Close");
  BrowsePRODUCT_SERV();
  expectCleanRun();
  // The edit touched the fourth rate alone, so 2.00 and 10 must still be as they were added while
  // 0.75 has become 0.80.
  EXPECT_EQ(one("SELECT CONCAT(RATE_1, '/', BREAK_1, '/', RATE_4) FROM product_serv WHERE CHARGE_GROUP = "
                "'LOOSE' AND CHARGE_TYPE = 'Pallet Storage'"),
            "2.00/10/0.80");
  // Three seeded rates and the new one. A count of 5 would mean that the refused Unit In rate or
  // the cancelled form had been stored after all.
  EXPECT_EQ(one("SELECT COUNT(*) FROM product_serv WHERE CHARGE_GROUP = 'LOOSE'"), "4");

  // A second run on the saved data. The row is found by the text 0.80, so this also depends on the
  // edit of the first run having been stored.
  script.expectWindow("Charge Group Rates")
      .chooseText("List", "0.80")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Charge Group Rates")
      .press("Close");
  BrowsePRODUCT_SERV();
  expectCleanRun();
  // Back to the three seeded rates: the delete took the chosen row and left the others of the
  // group.
  EXPECT_EQ(one("SELECT COUNT(*) FROM product_serv WHERE CHARGE_GROUP = 'LOOSE'"), "3");
}

// LABEL and WRAP are added alike, but a rate names LABEL. The same Delete button therefore refuses
// the one and removes the other.
TEST_F(MasterFiles, WarehouseServices) {
  // The rate goes in while no LABEL service exists yet. It is what makes the later delete of LABEL
  // end in a refusal; without it the script would meet a different message.
  exec("INSERT INTO warehouse_rates (SERVICE_CODE, CUSTFILE_CODE, RATE_1) VALUES ('LABEL', 'ACME', 1.00)");
  script.expectWindow("Warehouse Services")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesHeadings(w), (Texts{"Code", "Description"}));
      })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("WHS:SERVICE_CODE", "label")
      .type("WHS:SERVICE_DESCR", "Labelling")
      .press("OK")
      .expectWindow("Warehouse Services")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("WHS:SERVICE_CODE", "WRAP")
      .type("WHS:SERVICE_DESCR", "Shrink wrap")
      .press("OK")
      .expectWindow("Warehouse Services")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("WHS:SERVICE_CODE", "LABEL")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Warehouse Services")
      .chooseText("List", "WRAP")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("WHS:SERVICE_DESCR", "Shrink wrapping")
      .press("OK")
      .expectWindow("Warehouse Services")
      .chooseText("List", "LABEL")  // a rate names it
      .press("Delete")
      .answer("This service cannot be changed or deleted as there are warehouse rates that use it.",
              Button::Ok)
      .expectWindow("Warehouse Services")
      .chooseText("List", "WRAP")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Warehouse Services")
      .check([](Window& w) { EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"LABEL"})); })
      .press("Close");
  BrowseWAREHOUSE_SERV();
  expectCleanRun();
  // The description shows that the surviving row is the first LABEL, typed in small letters. The
  // refused second one was entered without a description.
  EXPECT_EQ(rows("SELECT CONCAT(SERVICE_CODE, '/', SERVICE_DESCR) FROM warehouse_serv"),
            (Texts{"LABEL/Labelling"}));
}

// Follows one rate from its look-ups through add and edit to storage, then adds a second rate of
// another client to test the selection and the delete.
TEST_F(MasterFiles, WarehouseServiceRates) {
  // Two services begin with L and one does not, so the look-up for "l" has something to offer and
  // something to leave out.
  exec(
      "INSERT INTO warehouse_serv (SERVICE_CODE, SERVICE_DESCR) VALUES ('LABEL', 'Labelling'), ('LIFT', "
      "'Lifting'), ('WRAP', 'Shrink wrap')");
  // A second warehouse client beginning with AC, so that typing "ac" is ambiguous and opens the
  // selection.
  exec("INSERT INTO custfile (CLIENT_CODE, NAME, WAREHOUSE_CLIENT) VALUES ('ACORN', 'ACORN LTD', 'Y')");
  exec("INSERT INTO cust_client (CUSTFILE_CODE, CUST_CLIENT_CODE, NAME) VALUES ('ACME', 'SHOP', 'Shop')");
  script.expectWindow("Warehouse Rates")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesHeadings(w),
                  (Texts{"Service Code", "Charge ($)", "up to and then", "Charge ($)", "Fuel", "WH Client",
                         "Client's client", "Del. Point", "ID"}));
      })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("WHR:SERVICE_CODE", "l")  // the services that begin with it
      .expectWindow("Select Warehouse Service")
      .check([](Window& w) {
        // WRAP is left out, and the small letter typed has matched codes in capitals.
        EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"LABEL", "LIFT"}));
      })
      .chooseText("List", "LIFT")
      .press("Select")
      .expectWindow("Record Will Be Added")
      .type("WHR:CUSTFILE_CODE", "ac")  // the warehouse clients that begin with it
      .expectWindow("Select Client")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"ACME", "ACORN"}));
      })
      .chooseText("List", "ACME")
      .press("Select")
      .expectWindow("Record Will Be Added")
      .type("WHR:CUST_CLIENT_CODE", "SHOP")  // found under ACME: no selection
      .type("WHR:RATE_1", "1.50")
      .type("WHR:CHANGE_DATE", "31/12/2026")
      .type("WHR:RATE_2", "1.75")
      .type("WHR:CHARGE_FUEL_LEVY", "Y")
      .press("OK")
      .expectWindow("Warehouse Rates")
      .check([](Window& w) {
        // Stops this check if the list is not exactly one row, because the next line takes row 0
        // without testing for it.
        ASSERT_EQ(w.listOf(w["List"]).rows.size(), 1u);
        const auto& cells = w.listOf(w["List"]).rows[0].cells;
        Texts shown;
        // The bound i + 1 leaves out the last cell, the ID, whose value the test does not fix:
        // nine columns give eight texts. left and clip strip the padding on either side, so
        // numbers compare as plain text.
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) shown.push_back(clip(left(cells[i].text)));
        // The empty text at the end is the delivery point, which was never entered. The date
        // appears as it was typed, day first.
        EXPECT_EQ(shown, (Texts{"LIFT", "1.50", "31/12/2026", "1.75", "Y", "ACME", "SHOP", ""}));
      })
      .chooseText("List", "LIFT")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("WHR:RATE_2", "2.00")
      .press("OK")
      .expectWindow("Warehouse Rates")
      .press("Close");
  BrowseWAREHOUSE_RATES();
  expectCleanRun();
  // The table gives the date year first, unlike the list. RATE_2 is 2.00 from the edit, while the
  // other fields keep what the add stored.
  EXPECT_EQ(one("SELECT CONCAT(SERVICE_CODE, '/', CUSTFILE_CODE, '/', CUST_CLIENT_CODE, '/', RATE_1, '/', "
                "CHANGE_DATE, '/', RATE_2, '/', CHARGE_FUEL_LEVY) FROM warehouse_rates"),
            "LIFT/ACME/SHOP/1.50/2026-12-31/2.00/Y");

  // The selection lists every rate, whatever client and service it is opened for.
  exec("INSERT INTO warehouse_rates (SERVICE_CODE, CUSTFILE_CODE, RATE_1) VALUES ('WRAP', 'ACORN', 3.00)");
  script.expectWindow("Select Rate")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesHeadings(w), (Texts{"Service Code", "WH Client", "Client's client", "Del. Point",
                                                 "Rate 1", "change date", "Rate 2", "ID"}));
        // The rates are LIFT for ACME and WRAP for ACORN. The window is opened for ACME and LIFT,
        // so a list filtered by either would show one row.
        EXPECT_EQ(masterFilesColumn(w, 0).size(), 2u);
      })
      .chooseText("List", "WRAP")
      .press("Select");
  // The request is passed through a global, so it has to be set before the call; the result comes
  // back the same way in GLOBALRESPONSE.
  GLOBALREQUEST = request::Select;
  SelectWAREHOUSE_RATES("ACME", "LIFT");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);

  script.expectWindow("Warehouse Rates")
      .chooseText("List", "WRAP")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Warehouse Rates")
      .check([](Window& w) { EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"LIFT"})); })
      .press("Close");
  BrowseWAREHOUSE_RATES();
  expectCleanRun();
}

TEST_F(MasterFiles, Carriers) {
  // SHOP names the carrier SLOW, which the script deletes further on.
  exec(
      "INSERT INTO cust_client (CUSTFILE_CODE, CUST_CLIENT_CODE, NAME, CARRIER_CODE) VALUES ('ACME', 'SHOP', "
      "'Shop', 'SLOW')");
  exec("INSERT INTO carrier (CODE, NAME) VALUES ('SLOW', 'Slow Freight')");
  script.expectWindow("Carrier File")
      .check([](Window& w) {
        EXPECT_EQ(masterFilesHeadings(w), (Texts{"Code", "Name"}));
      })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("CAR:CODE", "FAST")
      .type("CAR:NAME", "Fast Freight")
      .press("OK")
      .expectWindow("Carrier File")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("CAR:CODE", "fast")  // codes compare without case
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Carrier File")
      .chooseText("List", "FAST")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("CAR:PHONE", "03 9000 0000")
      .press("OK")
      .expectWindow("Carrier File")
      // A carrier that clients' clients still name may go; they keep its code.
      .chooseText("List", "SLOW")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Carrier File")
      .check([](Window& w) { EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"FAST"})); })
      .press("Close");
  BrowseCARRIER();
  expectCleanRun();
  // The comparison with CURDATE() is made by the database and yields 1 when the row was created
  // today. TESTER is the login set by the fixture, and the phone number comes from the edit.
  EXPECT_EQ(one("SELECT CONCAT(CODE, '/', NAME, '/', PHONE, '/', CREATED_BY, '/', CREATED_DATE = CURDATE()) "
                "FROM carrier"),
            "FAST/Fast Freight/03 9000 0000/TESTER/1");
  // The delete neither cleared the code in the client's client nor was stopped by it.
  EXPECT_EQ(one("SELECT CARRIER_CODE FROM cust_client WHERE CUST_CLIENT_CODE = 'SHOP'"), "SLOW");

  // A blank start lists every carrier.
  exec("INSERT INTO carrier (CODE, NAME) VALUES ('AIR', 'Air Express')");
  script.expectWindow("Select Carrier")
      .check([](Window& w) {
        // AIR was inserted last but stands first, so the list is sorted by code.
        EXPECT_EQ(masterFilesColumn(w, 0), (Texts{"AIR", "FAST"}));
      })
      .chooseText("List", "AIR")
      .press("Select");
  GLOBALREQUEST = request::Select;
  SelectCARRIER("");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The chosen row is left in the global CARRIER record, where the caller of the selection picks
  // it up.
  EXPECT_EQ(clip(CARRIER.NAME.view()), "Air Express");
}
