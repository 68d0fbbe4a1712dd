// The warehouse master files through their windows: codes that other rows carry are
// neither deleted nor changed, a product saved without a charge group gets its own, the
// location generator adds its block (and refuses AZ to BA), the selection windows list
// by prefix with the typed text bound, and a hand-entered charge is priced from the
// client's most specific rate with fuel and GST while a system charge is locked.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/warehouse_charges.h"
#include "platform/base/picture.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/locations/warehouse_layout.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test::wh;

// Runs the warehouse master windows and the charge form from scripts against a database that
// already holds one received and committed pallet. The windows are played by the call that follows
// each script, and the tables are then read to see what was really stored. Tests of the charge
// form fill the global WAREHOUSE_CHARGES record first and set GLOBALREQUEST to Insert, as the form
// starts from both. The layout tests need no window: they replace the locations and compare the
// lines that warehouseLayout returns.
static auto* const mastersTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("wh_masters"));

namespace {

using V = std::vector<std::string>;

// Texts of one column, counted from 0, in the order of the rows. The result is empty for an empty
// list, so a caller that takes element 0 has to assert the number of rows first.
V column(Window& w, const char* list, int col) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(r.cells[static_cast<std::size_t>(col)].text));
  return out;
}

// Adds to the scripted run a stock item that makes its product and location codes "in use", and a
// helper that sets up a priced service.
class Masters : public test::ScriptedTest {
 protected:
  // The order of the stock calls matters: the put-away creates the items of the line, they are
  // received and given a location, and the commit closes the sequence. The tests for refused
  // deletes and for locked charges both rest on its results.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    GLO.LOGIN_ID = "TESTER";
    seedMasters();
    // One committed pallet of P1 in A011.
    const auto o = order("Stock In");
    // One pallet of 40 units and no loose ones.
    const auto l = lineIn(o, "P1", 1, 40, 0);
    EXPECT_TRUE(vok::wh::createPutAway(l, Date::fromYmd(2026, 12, 1), "T"));
    (void)vok::wh::markReceived(o, Date::fromYmd(2026, 12, 1));
    placeAll(o, "A011");
    // Besides making the stock ready, the commit writes the "Pallet In" charge that the tests of
    // system charges look for.
    EXPECT_TRUE(vok::wh::commitStockIn(o, Date::fromYmd(2026, 12, 1)));
  }
  // ACME's fuel surcharge (5% before 1/12/2026, 8% from then) and a "LABEL" service
  // whose rate changes from `rate1` to `rate2` on 1/12/2026.
  void putLabelling(const std::string& rate1, const std::string& rate2) {
    // Flag 1, given to ACME below, selects this pair of rates; the switch date itself already
    // counts as after the switch.
    exec(
        "UPDATE control SET FUEL_RATE1_BEFORE_SWITCH = 5.00, FUEL_RATE1_AFTER_SWITCH = 8.00, "
        "FUEL_PERCENT_SWITCH_DATE = '2026-12-01'");
    exec("UPDATE custfile SET FUEL_SURCHARGE_FLAG = '1' WHERE CLIENT_CODE = 'ACME'");
    exec("INSERT INTO warehouse_serv (SERVICE_CODE, SERVICE_DESCR) VALUES ('LABEL', 'Labelling')");
    // CHARGE_FUEL_LEVY is not set here, so the service is priced without fuel until a test sets it
    // to Y. The two prices are bound as text and converted by the database.
    exec(
        "INSERT INTO warehouse_rates (SERVICE_CODE, CUSTFILE_CODE, RATE_1, CHANGE_DATE, RATE_2) "
        "VALUES ('LABEL', 'ACME', ?, '2026-12-01', ?)",
        {rate1, rate2});
  }
  // Checks the stock and charge tables while the base set-up still stands. Rows that a test makes
  // up by hand have to satisfy the invariants or be removed before this point.
  void TearDown() override {
    expectInvariants();
    test::ScriptedTest::TearDown();
  }
};

}  // namespace

// Three runs over products, charge groups and warehouses. In each a code in use is refused; for P1
// and A011 a changed code is refused like a delete, while P2 and A012, which nothing holds, show
// that a free code can go.
TEST_F(Masters, CodesThatOtherRowsCarryAreKept) {
  script.expectWindow("Client Products")
      .chooseText("List", "P1")
      .press("Delete")
      .answer("This product cannot be changed or deleted as there are stock items that use it.", Button::Ok)
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("PRO:PRODUCT_CODE", "P1X")
      .press("OK")
      .answer("This product cannot be changed or deleted as there are stock items that use it.", Button::Ok)
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Client Products")
      .chooseText("List", "P2")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Client Products")
      .check([](Window& w) {
        // P2 is gone and P1 still stands under its old code, not as P1X.
        EXPECT_EQ(column(w, "List", 0), (V{"P1", "U1"}));
      })
      .press("Close");
  BrowsePRODUCT();
  expectCleanRun();
  // Confirms in the table that neither the refused delete nor the refused change of code reached
  // P1.
  EXPECT_EQ(one("SELECT COUNT(*) FROM product WHERE PRODUCT_CODE = 'P1'"), "1");

  script.expectWindow("Product Charge Groups")
      .chooseText("List", "BULK")
      .press("Delete")
      .answer("This charge group cannot be changed or deleted as there are products that use it.", Button::Ok)
      .press("Close");
  BrowsePRODUCT_CG();
  expectCleanRun();

  // No row is chosen before Delete, so it acts on the one the list opens on. Z is the last part of
  // the code A011, which is why typing 9 there counts as changing a code that a stock item
  // carries.
  script.expectWindow("Warehouses")
      .press("Delete")
      .answer("This warehouse cannot be changed or deleted as there are locations that use it.", Button::Ok)
      .press("Edit Warehouse Locations")
      .expectWindow("Warehouse Locations")
      .chooseText("List", "A011")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("WHL:Z", "9")
      .press("OK")
      .answer("This location cannot be changed or deleted as there are stock items that use it.", Button::Ok)
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Warehouse Locations")
      .chooseText("List", "A012")  // holds nothing: it may go
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Warehouse Locations")
      .check([](Window& w) {
        // Column 1 holds the location code. A012 was the one free location deleted; A013 was not
        // touched.
        EXPECT_EQ(column(w, "List", 1), (V{"A011", "A013"}));
      })
      .press("Close")
      .expectWindow("Warehouses")
      .press("Close");
  // One call plays both windows, since the locations are opened from within the warehouse list.
  BrowseWAREHOUSE();
  expectCleanRun();
}

// A location is refused for deletion while stock is stored in it (put away or not yet),
// with the operators' own text; stock emptied long ago does not keep it.
TEST_F(Masters, ALocationGoesOnceNoStockIsStoredThere) {
  // Each row tests one condition. The first is exhausted and must not hold A013; the second is not
  // ready but has 20 units and must hold A012; the third has the code A013 in SYD and must not
  // count against MEL.
  exec(
      "INSERT INTO stock_item (PRODUCT_CODE, CUSTFILE_CODE, WAREHOUSE_CODE, LOCATION_CODE, STORAGE_TYPE, "
      "UNITS_RECV, UNITS_ONHAND, IS_READY, DATE_EXHAUSTED) VALUES "
      "('P2', 'ACME', 'MEL', 'A013', 'Pallet', 0, 0, 'Y', '2026-11-02'), "
      "('P2', 'ACME', 'MEL', 'A012', 'Pallet', 20, 20, 'N', NULL), "
      "('P2', 'ACME', 'SYD', 'A013', 'Pallet', 20, 20, 'Y', NULL)");
  // Both refusals must use this same text, whether the stock is committed or still waiting to be
  // put away.
  const char* stored = "This location cannot be deleted as stock is currently stored in it.";
  script.expectWindow("Warehouse Locations")
      .chooseText("List", "A011")  // a committed pallet
      .press("Delete")
      .answer(stored, Button::Ok)
      .expectWindow("Warehouse Locations")
      .chooseText("List", "A012")  // received, not yet put away
      .press("Delete")
      .answer(stored, Button::Ok)
      .expectWindow("Warehouse Locations")
      .chooseText("List", "A013")  // emptied in November; SYD's A013 is another location
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Warehouse Locations")
      .check([](Window& w) {
        EXPECT_EQ(column(w, "List", 1), (V{"A011", "A012"}));
      })
      .press("Close");
  BrowseWH_LOCATION("MEL");
  expectCleanRun();
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_location WHERE LOCATION_CODE = 'A013'"), "0");
  // Deleting the location leaves the stock rows that mention its code: the exhausted one in MEL
  // and the one in SYD.
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item WHERE LOCATION_CODE = 'A013'"), "2");
}

// The charge group is left blank on purpose. Client and product are typed in small letters to show
// that the codes are stored in capitals before the group is derived from them.
TEST_F(Masters, AProductWithoutAGroupIsItsOwnGroup) {
  script.expectWindow("Client Products")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("PRO:CUSTFILE_CODE", "acme")
      .type("PRO:PRODUCT_CODE", "abc-100")
      .press("OK")
      .expectWindow("Client Products")
      .press("Close");
  BrowsePRODUCT();
  expectCleanRun();
  // The third part is the product code copied into CHARGE_GROUP; the Y is the enable flag, which
  // the script never typed.
  EXPECT_EQ(
      one("SELECT CONCAT(PRODUCT_CODE, '/', CUSTFILE_CODE, '/', CHARGE_GROUP, '/', ENABLE_FLAG) FROM product "
          "WHERE PRODUCT_CODE = 'ABC-100'"),
      "ABC-100/ACME/ABC-100/Y");
  // The group must exist as a row of its own as well, or the product would name a charge group
  // that is not on file.
  EXPECT_EQ(one("SELECT COUNT(*) FROM product_cg WHERE CHARGE_GROUP = 'ABC-100'"), "1");
}

// The first range gives 2 rows x 2 bays x 2 shelves = 8 locations, and with the 3 seeded ones the
// list shows 11. The second range must leave that number unchanged.
TEST_F(Masters, TheGeneratorAddsItsBlockAndRefusesRangesItCannotStep) {
  script.expectWindow("Warehouse Locations")
      .press("Add Multiple Locations")
      .expectWindow("Add Multiple Warehouse Locations")
      .type("FR_X", "B")
      .type("TO_X", "C")
      .type("FR_Y", "1")
      .type("TO_Y", "2")
      .type("FR_Z", "1")
      .type("TO_Z", "2")
      .type("HEIGHT", "120")
      .press("OKBUTTON")
      .expectWindow("Warehouse Locations")
      .press("Add Multiple Locations")
      .expectWindow("Add Multiple Warehouse Locations")
      .type("FR_X", "AZ")
      .type("TO_X", "BA")
      .type("FR_Y", "1")
      .type("TO_Y", "1")
      .type("FR_Z", "1")
      .type("TO_Z", "1")
      .press("OKBUTTON")
      .answer("No locations created as parameters are not consistent.", Button::Ok)
      .expectWindow("Warehouse Locations")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 11u); })
      .press("Close");
  BrowseWH_LOCATION("MEL");
  expectCleanRun();
  // The height of 120 tells the new locations from the seeded ones. Ordering by ID shows the order
  // of creation: the shelf runs fastest, then the bay, then the row. Bays 1 and 2 are padded to 01
  // and 02.
  EXPECT_EQ(rows("SELECT LOCATION_CODE FROM warehouse_location WHERE HEIGHT = 120 ORDER BY ID"),
            (V{"B011", "B012", "B021", "B022", "C011", "C012", "C021", "C022"}));
}

// Two of the three carriers begin with FA. The second run types text that matches no code, so an
// empty list shows that it was compared as a whole.
TEST_F(Masters, SelectionsListByPrefixWithTheTextBound) {
  exec(
      "INSERT INTO carrier (CODE, NAME) VALUES ('FAST', 'Fast Freight'), ('FAR', 'Far Away'), ('SLOW', "
      "'Slow')");
  script.expectWindow("Select Carrier")
      .check([](Window& w) {
        // SLOW is filtered out, and FAR comes before FAST although it was inserted after it.
        EXPECT_EQ(column(w, "List", 0), (V{"FAR", "FAST"}));
      })
      .chooseText("List", "FAST")
      .press("&Select");
  GLOBALREQUEST = request::Select;
  SelectCARRIER("FA");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // A quote and a wildcard are text to match, not SQL.
  script.expectWindow("Select Carrier")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .press("Close");
  // Set again for the second call, so that it does not depend on what the first one left in the
  // global.
  GLOBALREQUEST = request::Select;
  SelectCARRIER("%' OR '1'='1");
  expectCleanRun();
  // Closing without a choice reports Cancelled, which lets a caller tell it from the Completed of
  // the first run.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

// The quantity is 10 at 2.00, so 20.00 before fuel. Fuel is 8% of that, 1.60, and GST is 10% of
// the sum 21.60, which gives 2.16.
TEST_F(Masters, HandChargesArePricedAndSystemChargesLocked) {
  putLabelling("1.00", "2.00");
  exec("UPDATE warehouse_rates SET CHARGE_FUEL_LEVY = 'Y' WHERE SERVICE_CODE = 'LABEL'");
  // Dated after the change date: rate 2; fuel 8% from the switch date; GST 10%.
  WAREHOUSE_CHARGES = {};
  // The fields set in the record become the starting values of the new charge. The record is
  // emptied first because it is global and may still hold the charge of an earlier form.
  WAREHOUSE_CHARGES.CUSTFILE_CODE = "ACME";
  WAREHOUSE_CHARGES.SERVICE_CODE = "LABEL";
  WAREHOUSE_CHARGES.CHARGE_DATE = Date::fromYmd(2026, 12, 2);
  script.expectWindow("Record Will Be Added")
      .focus("WHC:SERVICE_CODE")
      .type("WHC:SERVICE_CODE", "LABEL")
      .chooseText("List", "LABEL")
      .press("&Select")
      .expectWindow("Record Will Be Added")
      .type("WHC:CHARGE_QTY", "10")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["WHC:FUEL_SURCHARGE_AMT"].value)), "1.60");
        EXPECT_EQ(clip(left(w["WHC:GST_AMT"].value)), "2.16");
        // The description was not typed; it comes from the chosen service.
        EXPECT_EQ(clip(w["WHC:DESCR"].value), "Labelling");
      })
      .press("OK");
  GLOBALREQUEST = request::Insert;
  UpdateWAREHOUSE_CHARGES(0);
  expectCleanRun();
  // CHARGE_AMT includes the fuel: 20.00 + 1.60. FUEL_SURCHARGE_AMT repeats the fuel share and must
  // not be added a second time.
  EXPECT_EQ(one("SELECT CONCAT(CHARGE_AMT, '/', FUEL_SURCHARGE_AMT, '/', GST_AMT) FROM warehouse_charges "
                "WHERE SERVICE_CODE = 'LABEL'"),
            "21.60/1.60/2.16");

  // The In charge of the commit opens with its pricing fields and OK disabled, and the
  // list refuses to delete it.
  script.expectWindow("View Charges")
      .chooseText("List", "Pallet In")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        EXPECT_TRUE(w["OK"].disabled);
        EXPECT_TRUE(w["WHC:CHARGE_QTY"].disabled);
      })
      .press("Cancel")
      .expectWindow("View Charges")
      .chooseText("List", "Pallet In")
      .press("Delete")
      .answer("This charge was written by the system or has been invoiced; it cannot be deleted.", Button::Ok)
      .press("Close");
  // Opens the charges of the order that SetUp committed. It is the only order in this test, so the
  // lowest ID finds it.
  ViewWarehouseCharges(static_cast<std::uint32_t>(std::stoul(one("SELECT MIN(ID) FROM orders"))), "");
  expectCleanRun();
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges WHERE SERVICE_CODE = 'Pallet In'"), "1");
}

// What the charge form shows when OK is pressed is what it stores: a charge, fuel
// surcharge or GST typed over the priced figures is kept (OK prices nothing again), and
// only a changed quantity prices the charge again.
TEST_F(Masters, ChargeFiguresAreSavedAsShown) {
  // Both rates are 300.00, so the change date plays no part and 10 units come to 3,000.00 in each
  // case.
  putLabelling("300.00", "300.00");
  // In the second case fuel of 5.00 replaces the priced 240.00, but GST stays at 10% of 3,240.00 =
  // 324.00, and the stored charge is 3,000.00 + 5.00. In the third the new quantity discards the
  // typed 1234.50: 20 x 300.00 = 6,000.00, fuel 480.00, GST 10% of 6,480.00 = 648.00.
  struct Case {
    const char* levy;  // the rate's fuel levy flag
    // Entry and value pairs in typing order. The order counts: a quantity typed after the charge
    // prices it again and overwrites the typed figure.
    std::vector<std::pair<const char*, const char*>> typed;
    const char* shown;   // charge before fuel / fuel / GST as OK is pressed
    const char* stored;  // CHARGE_AMT / FUEL_SURCHARGE_AMT / GST_AMT
  } cases[] = {
      {"N", {{"ExFuel", "1234.50"}, {"WHC:GST_AMT", "5.00"}}, "1,234.50/0.00/5.00", "1234.50/0.00/5.00"},
      {"Y", {{"WHC:FUEL_SURCHARGE_AMT", "5.00"}}, "3,000.00/5.00/324.00", "3005.00/5.00/324.00"},
      {"Y",
       {{"ExFuel", "1234.50"}, {"WHC:CHARGE_QTY", "20"}},
       "6,000.00/480.00/648.00",
       "6480.00/480.00/648.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.levy) + " " + c.typed.front().first + " " + c.typed.front().second);
    // Removes the charge stored by the case before, so that the query at the end of the loop finds
    // one row.
    exec("DELETE FROM warehouse_charges WHERE SERVICE_CODE = 'LABEL'");
    exec("UPDATE warehouse_rates SET CHARGE_FUEL_LEVY = ? WHERE SERVICE_CODE = 'LABEL'",
         {std::string(c.levy)});
    // Starts each case from an empty record, as the form of the previous case worked on the same
    // global.
    WAREHOUSE_CHARGES = {};
    WAREHOUSE_CHARGES.CUSTFILE_CODE = "ACME";
    WAREHOUSE_CHARGES.SERVICE_CODE = "LABEL";
    WAREHOUSE_CHARGES.CHARGE_DATE = Date::fromYmd(2026, 12, 2);
    // The quantity is typed first so that the form has priced the charge before the entries of the
    // case overwrite its figures.
    script.expectWindow("Record Will Be Added").type("WHC:CHARGE_QTY", "10");
    for (const auto& [entry, value] : c.typed) script.type(entry, value);
    // Captured by reference and filled when the form is played, so it can be compared only after
    // UpdateWAREHOUSE_CHARGES has returned.
    std::string shown;
    script
        .check([&](Window& w) {
          for (const char* entry : {"ExFuel", "WHC:FUEL_SURCHARGE_AMT", "WHC:GST_AMT"})
            shown += (shown.empty() ? "" : "/") + clip(left(w[entry].value));
        })
        .press("OK");
    GLOBALREQUEST = request::Insert;
    UpdateWAREHOUSE_CHARGES(0);
    expectCleanRun();
    EXPECT_EQ(shown, c.shown);
    // The stored text has no thousands separators, unlike the one shown, and its first part
    // includes fuel while ExFuel on the form does not.
    EXPECT_EQ(one("SELECT CONCAT(CHARGE_AMT, '/', FUEL_SURCHARGE_AMT, '/', GST_AMT) FROM warehouse_charges "
                  "WHERE SERVICE_CODE = 'LABEL'"),
              c.stored);
  }
}

// A hand charge opened again and left as it is saves as it is: its service was chosen
// when it was entered, so OK asks for no rate and prices nothing again.
TEST_F(Masters, AStoredHandChargeUnchangedSavesAsItIs) {
  // Without the fuel levy, 10 units at 2.00 come to 20.00 and the priced GST would be 2.00. The
  // script types 5.00 instead, so pricing the charge again on the second save would show up as a
  // changed GST.
  putLabelling("2.00", "2.00");
  WAREHOUSE_CHARGES = {};
  WAREHOUSE_CHARGES.CUSTFILE_CODE = "ACME";
  WAREHOUSE_CHARGES.SERVICE_CODE = "LABEL";
  WAREHOUSE_CHARGES.CHARGE_DATE = Date::fromYmd(2026, 12, 2);
  script.expectWindow("Record Will Be Added")
      .type("WHC:CHARGE_QTY", "10")
      .type("WHC:GST_AMT", "5.00")
      .press("OK");
  GLOBALREQUEST = request::Insert;
  UpdateWAREHOUSE_CHARGES(0);
  expectCleanRun();
  // CONCAT_WS passes over NULL fields, where CONCAT would turn the whole text into NULL.
  const std::string stored =
      one("SELECT CONCAT_WS('/', SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, FUEL_SURCHARGE_AMT, GST_AMT, "
          "CHARGE_DATE) FROM warehouse_charges WHERE SERVICE_CODE = 'LABEL'");
  // Fixes the starting point before the charge is opened again; without it the last comparison
  // could match two equally wrong rows.
  ASSERT_EQ(stored, "LABEL/Labelling/10/20.00/0.00/5.00/2026-12-02");

  script.expectWindow("View Charges")
      .chooseText("List", "LABEL")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .press("OK")
      .expectWindow("View Charges")
      .press("Close");
  // Lists by a condition on the service instead of by order, as the charge was entered without
  // one.
  ViewWarehouseCharges(0, "WHC.SERVICE_CODE = 'LABEL'");
  expectCleanRun();
  // Searches the titles of the windows for the rate selection, which must not have been opened by
  // the OK of the unchanged form.
  for (const auto& title : script.titles()) EXPECT_NE(title, "Select Rate");
  EXPECT_EQ(one("SELECT CONCAT_WS('/', SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, FUEL_SURCHARGE_AMT, "
                "GST_AMT, CHARGE_DATE) FROM warehouse_charges WHERE SERVICE_CODE = 'LABEL'"),
            stored);
}

// Two header lines come first, then one line for each bay. Within a line the shelves of row A
// stand before those of row B, with X for a location that holds matching stock and a dot for one
// that does not.
TEST_F(Masters, TheLayoutMarksTheLocationsHoldingTheSelection) {
  // Replaces the seeded locations with a full block of two rows, two bays and two shelves, so that
  // each position in the expected lines is known.
  exec("DELETE FROM warehouse_location");
  exec(
      "INSERT INTO warehouse_location (WAREHOUSE_CODE, X, Y, Z, LOCATION_CODE, ENABLE_FLAG) VALUES "
      "('MEL', 'A', '01', '1', 'A011', 'Y'), ('MEL', 'A', '01', '2', 'A012', 'Y'), "
      "('MEL', 'A', '02', '1', 'A021', 'Y'), ('MEL', 'A', '02', '2', 'A022', 'Y'), "
      "('MEL', 'B', '01', '1', 'B011', 'Y'), ('MEL', 'B', '01', '2', 'B012', 'Y'), "
      "('MEL', 'B', '02', '1', 'B021', 'Y'), ('MEL', 'B', '02', '2', 'B022', 'Y')");
  exec("UPDATE stock_item SET LOCATION_CODE = 'A011'");
  // The item has no units on hand but no exhausted date either, and it is still marked. Its client
  // and product differ from those of the pallet in A011, so each selection below can separate the
  // two.
  exec(
      "INSERT INTO stock_item (PRODUCT_CODE, CUSTFILE_CODE, WAREHOUSE_CODE, LOCATION_CODE, STORAGE_TYPE, "
      "UNITS_RECV, UNITS_ONHAND, IS_READY) VALUES ('X12Y', 'OTHER', 'MEL', 'B022', 'Unit', 0, 0, 'Y')");
  auto lines = vok::wh::warehouseLayout({"MEL", "", "", "", ""});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].bay, "Bay\\Row");
  EXPECT_EQ(lines[0].row, "A      B");
  EXPECT_EQ(lines[2].bay, "01");
  // Bay 01 reads A011, A012, B011, B012: the pallet is in the first. Bay 02 on the next line has
  // its mark at B022, the last.
  EXPECT_EQ(lines[2].row, "X  .   .  .");
  EXPECT_EQ(lines[3].row, ".  .   .  X");
  // The client and product selections narrow what is marked.
  lines = vok::wh::warehouseLayout({"MEL", "ACME", "", "", ""});
  // B022 belongs to the client OTHER, so its mark disappears when ACME is selected.
  EXPECT_EQ(lines[3].row, ".  .   .  .");
  lines = vok::wh::warehouseLayout({"MEL", "", "", "", "12"});
  // The product selection finds "12" in the middle of X12Y, while P1 in A011 does not contain it.
  EXPECT_EQ(lines[2].row, ".  .   .  .");
  EXPECT_EQ(lines[3].row, ".  .   .  X");
  // A warehouse without locations still gives the two header lines, but no bays.
  EXPECT_EQ(vok::wh::warehouseLayout({"NONE", "", "", "", ""}).size(), 2u);
}

// A client's client or delivery point is marked only under its own parents: another
// client's (or client's client's) stock under the same codes is not theirs.
TEST_F(Masters, TheLayoutFollowsTheWholeClientChain) {
  exec("DELETE FROM warehouse_location");
  exec(
      "INSERT INTO warehouse_location (WAREHOUSE_CODE, X, Y, Z, LOCATION_CODE, ENABLE_FLAG) VALUES "
      "('MEL', 'A', '01', '1', 'A011', 'Y'), ('MEL', 'A', '01', '2', 'A012', 'Y'), "
      "('MEL', 'A', '02', '1', 'A021', 'Y'), ('MEL', 'A', '02', '2', 'A022', 'Y')");
  // The pallet from SetUp would otherwise mark its own location for ACME and blur the cases.
  exec("DELETE FROM stock_item");
  // One item for each location. A011 and A012 share SHOP and DP1 but differ in client; A011 and
  // A021 share ACME and DP1 but differ in the client's client; A022 has neither level filled in.
  exec(
      "INSERT INTO stock_item (PRODUCT_CODE, CUSTFILE_CODE, CUST_CLIENT_CODE, CUST_CLIENT_CLIENT_CODE, "
      "WAREHOUSE_CODE, LOCATION_CODE, STORAGE_TYPE, UNITS_RECV, UNITS_ONHAND, IS_READY) VALUES "
      "('P1', 'ACME', 'SHOP', 'DP1', 'MEL', 'A011', 'Pallet', 1, 1, 'Y'), "
      "('P1', 'OTHER', 'SHOP', 'DP1', 'MEL', 'A012', 'Pallet', 1, 1, 'Y'), "
      "('P1', 'ACME', 'MALL', 'DP1', 'MEL', 'A021', 'Pallet', 1, 1, 'Y'), "
      "('P1', 'ACME', '', '', 'MEL', 'A022', 'Pallet', 1, 1, 'Y')");
  // The selection runs from warehouse through client, client's client and delivery point to
  // product. For ACME, MALL and DP1 only A021 fits, so bay 01 is ".  ." and bay 02 is "X  .".
  const struct {
    vok::wh::LayoutSelection selection;
    const char* bay01;
    const char* bay02;
  } cases[] = {
      {{"MEL", "", "", "", ""}, "X  X", "X  X"},
      {{"MEL", "ACME", "", "", ""}, "X  .", "X  X"},
      {{"MEL", "ACME", "SHOP", "", ""}, "X  .", ".  ."},
      {{"MEL", "ACME", "SHOP", "DP1", ""}, "X  .", ".  ."},
      {{"MEL", "ACME", "MALL", "DP1", ""}, ".  .", "X  ."},
      {{"MEL", "OTHER", "SHOP", "DP1", ""}, ".  X", ".  ."},
  };
  for (const auto& c : cases) {
    const auto lines = vok::wh::warehouseLayout(c.selection);
    ASSERT_EQ(lines.size(), 4u);
    // Names the selection in a failure message, as the cases differ in little else.
    const std::string which =
        c.selection.client + "/" + c.selection.clientsClient + "/" + c.selection.deliveryPoint;
    EXPECT_EQ(lines[2].row, c.bay01) << which;
    EXPECT_EQ(lines[3].row, c.bay02) << which;
  }
  // The hand-made items came from no stock-in order, so they are removed before TearDown checks
  // the invariants.
  exec("DELETE FROM stock_item");
}

// A charge entered by hand is dated today unless the operator dates it; it cannot be
// saved without a date (the invoice run would never take it), and its GST follows the
// date it is given.
TEST_F(Masters, AHandChargeIsDatedAndItsGstFollowsTheDate) {
  const Date today = Date::today();
  // A Date holds a day number, so taking 1 from it gives the day before, across month ends too.
  const Date yesterday = Date(today.value() - 1);
  // 10% until yesterday, 15% from today.
  exec("UPDATE control SET GST_PERCENT2 = 15.00, GST_START_DATE2 = ?", {today.toSql()});
  exec("INSERT INTO warehouse_serv (SERVICE_CODE, SERVICE_DESCR) VALUES ('LABEL', 'Labelling')");
  // Equal rates without a change date: moving the charge date can alter the GST but not the price.
  exec(
      "INSERT INTO warehouse_rates (SERVICE_CODE, CUSTFILE_CODE, RATE_1, RATE_2) VALUES ('LABEL', 'ACME', "
      "2.00, 2.00)");
  // Removes the charge written by the commit in SetUp, because the last query reads the table
  // without a condition.
  exec("DELETE FROM warehouse_charges");
  WAREHOUSE_CHARGES = {};
  // CHARGE_DATE is left unset here, unlike in the other charge tests, so that the form has to
  // supply today.
  WAREHOUSE_CHARGES.CUSTFILE_CODE = "ACME";
  WAREHOUSE_CHARGES.SERVICE_CODE = "LABEL";
  // 10 units at 2.00 are 20.00. At today's 15% the GST is 3.00; once the date is set to yesterday
  // it falls to 10%, 2.00, without the quantity being typed again. In between, the blank date is
  // refused and the form stays open with its figures.
  script.expectWindow("Record Will Be Added")
      .check([&](Window& w) { EXPECT_EQ(clip(w["WHC:CHARGE_DATE"].value), formatDate(today, "@d6b")); })
      .type("WHC:CHARGE_QTY", "10")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["WHC:GST_AMT"].value)), "3.00"); })
      .type("WHC:CHARGE_DATE", "")
      .press("OK")
      .answer("Enter the charge date: a charge without a date is never invoiced.", Button::Ok)
      .expectWindow("Record Will Be Added")
      .type("WHC:CHARGE_DATE", formatDate(yesterday, "@d6b"))
      .check([](Window& w) { EXPECT_EQ(clip(left(w["WHC:GST_AMT"].value)), "2.00"); })
      .press("OK");
  GLOBALREQUEST = request::Insert;
  UpdateWAREHOUSE_CHARGES(0);
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The charge is the same 20.00 as before; only date and GST followed the correction.
  EXPECT_EQ(one("SELECT CONCAT(CHARGE_DATE, '/', CHARGE_AMT, '/', GST_AMT) FROM warehouse_charges"),
            yesterday.toSql() + "/20.00/2.00");
}

// The charges list shows quantities and amounts with thousands separators.
TEST_F(Masters, TheChargesListGroupsThousands) {
  // Written straight to the table, so the figures reach the list without being priced by the form.
  exec(
      "INSERT INTO warehouse_charges (SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, CUSTFILE_CODE, "
      "ORDER_ID, CHARGE_DATE, STATUS) VALUES ('LABEL', 'Labels', 1234, 12345.67, 1234.57, 'ACME', 0, "
      "'2026-12-02', '')");
  script.expectWindow("View Charges")
      .check([](Window& w) {
        // Guards the three lines below, which take element 0 of a column.
        ASSERT_EQ(w.listOf(w["List"]).rows.size(), 1u);
        EXPECT_EQ(clip(left(column(w, "List", 2)[0])), "1,234");
        EXPECT_EQ(clip(left(column(w, "List", 3)[0])), "12,345.67");
        EXPECT_EQ(clip(left(column(w, "List", 4)[0])), "1,234.57");
      })
      .press("Close");
  // The condition keeps the Pallet In charge of SetUp out of the list, which leaves the single row
  // the check expects.
  ViewWarehouseCharges(0, "WHC.SERVICE_CODE = 'LABEL'");
  expectCleanRun();
}
