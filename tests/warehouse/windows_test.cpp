// More of the warehouse windows: the client window's linked lists and its kept codes,
// the stock on hand with its filters (typed text bound, product prefix literal), a
// delivery line that has picks keeping its product, and the put-away form refusing a
// location reserved for another client and emptying one not chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/orders_in.h"
#include "dictionary/tables/product.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test::wh;

// Being a static initialiser, this registers the environment before the tests start; GoogleTest
// takes ownership of the pointer and deletes it.
static auto* const windowsTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("wh_windows"));

namespace {

using V = std::vector<std::string>;

// Reads the rows as the window holds them at that moment, so it belongs inside a check step. The
// column counts from 0, unlike the statement columns in the fixture, and padding is stripped so
// expected values can be written plainly.
V trimmedColumn(Window& w, const char* list, int col) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}

// Each test first queues the steps it expects in the script, then calls the window procedure,
// which plays them; the checks therefore run while the window is open. expectCleanRun comes after
// that call, followed by the look at the stored rows.
class Windows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // The login that the windows write into the records they create; the client window test finds
    // it in CREATED_BY.
    GLO.LOGIN_ID = "TESTER";
    // Empties the tables too, so the rows below have to come after it.
    seedMasters();
    // BETA is a second warehouse client, while CASH has a blank flag, so lists of warehouse
    // clients must leave it out.
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, WAREHOUSE_CLIENT) VALUES ('BETA', 'BETA LTD', 'Y'), "
        "('CASH', 'CASH SALES', '')");
    exec("INSERT INTO carrier (CODE, NAME) VALUES ('FAST', 'Fast Freight')");
    // Both clients own a SHOPS on purpose: a lookup by that code alone, without the client's,
    // would mix them up. Only ACME's has a carrier, which a new delivery point can inherit.
    exec(
        "INSERT INTO cust_client (CUSTFILE_CODE, CUST_CLIENT_CODE, NAME, CARRIER_CODE) VALUES "
        "('ACME', 'SHOPS', 'ACME SHOPS', 'FAST'), ('BETA', 'SHOPS', 'BETA SHOPS', '')");
    // The sole delivery point, under BETA's SHOPS, so ACME's SHOPS begins with none.
    exec(
        "INSERT INTO cust_client_client (CUSTFILE_CODE, CUST_CLIENT_CODE, CUST_CLIENT_CLIENT_CODE, NAME) "
        "VALUES "
        "('BETA', 'SHOPS', 'NORTH', 'BETA NORTH')");
  }
  void TearDown() override {
    // Checked before the base class tears down, while the test's stock is still in the tables.
    expectInvariants();
    test::ScriptedTest::TearDown();
  }

  // Takes stock through the whole way in and returns the line's id. The order of steps matters:
  // createPutAway makes the records that placeAll then gives a location, and the commit comes
  // last. Two pallets of 40 become two stock items of 40 units each.
  std::uint32_t committed(const std::string& product, int pallets, int palletQty,
                          const std::string& location) {
    const auto o = order("Stock In");
    const auto l = lineIn(o, product, pallets, palletQty, 0);
    EXPECT_TRUE(vok::wh::createPutAway(l, Date::fromYmd(2026, 12, 1), "T"));
    (void)vok::wh::markReceived(o, Date::fromYmd(2026, 12, 1));
    placeAll(o, location);
    EXPECT_TRUE(vok::wh::commitStockIn(o, Date::fromYmd(2026, 12, 1)));
    return l;
  }
};

}  // namespace

TEST_F(Windows, ClientsLeadTheirClientsAndDeliveryPoints) {
  // The window opens on the first client, so the lower lists start with ACME's rows and follow
  // when BETA is chosen.
  script.expectWindow("Client File")
      .check([](Window& w) {
        // CASH is missing here because it is not a warehouse client; it appears only once the
        // status filter is changed.
        EXPECT_EQ(trimmedColumn(w, "LIST", 0), (V{"ACME", "BETA"}));
        EXPECT_EQ(trimmedColumn(w, "LIST:2", 1), V{"ACME SHOPS"});
        EXPECT_TRUE(trimmedColumn(w, "LIST:3", 1).empty());
      })
      .chooseText("LIST", "BETA")
      .check([](Window& w) {
        EXPECT_EQ(trimmedColumn(w, "LIST:2", 1), V{"BETA SHOPS"});
        EXPECT_EQ(trimmedColumn(w, "LIST:3", 1), V{"BETA NORTH"});  // only BETA's, not ACME's SHOPS
      })
      // A client's client with delivery points keeps its code and is not deleted.
      .press("DELETE")
      .answer("This client's client cannot be changed or deleted as there are delivery points that use it.",
              Button::Ok)
      .chooseText("LIST", "ACME")
      .press("INSERT:2")  // a new delivery point takes the preferred carrier of its client's client
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(w["CCC:CARRIER_CODE"].value), "FAST"); })
      .type("CCC:CUST_CLIENT_CLIENT_CODE", "south")
      .type("CCC:NAME", "ACME SOUTH")
      .press("OK")
      .expectWindow("Client File")
      .check([](Window& w) { EXPECT_EQ(trimmedColumn(w, "LIST:3", 0), V{"SOUTH"}); })
      .type("SEL_STATUS", "Non Warehouse Clients")
      .check([](Window& w) { EXPECT_EQ(trimmedColumn(w, "LIST", 0), V{"CASH"}); })
      .press("Close");
  // The steps above are only queued until this call, which opens the window and plays them.
  BrowseCUSTFILEwarehouse();
  expectCleanRun();
  // The code typed as "south" is stored in capitals, under the client and client's client that
  // were selected, with the carrier taken from SHOPS.
  EXPECT_EQ(one("SELECT CONCAT(CUSTFILE_CODE, '/', CUST_CLIENT_CODE, '/', CARRIER_CODE, '/', CREATED_BY) "
                "FROM cust_client_client WHERE CUST_CLIENT_CLIENT_CODE = 'SOUTH'"),
            "ACME/SHOPS/FAST/TESTER");
}

TEST_F(Windows, StockOnHandFiltersWithTheTypedTextBound) {
  // Three stock items in all: two pallets of P1 in A011 and one of P2 in A012.
  committed("P1", 2, 40, "A011");
  committed("P2", 1, 20, "A012");
  // Gives P2 alone a batch, so the pattern "12%" must find that one item.
  exec("UPDATE stock_item SET BATCH_NO = '12A' WHERE PRODUCT_CODE = 'P2'");
  // The two filters treat wildcards differently. The batch text works as a pattern, so "12%" finds
  // 12A. The product text is a literal prefix: were the underscore in "P_" a wildcard, P1 and P2
  // would both be listed instead of nothing.
  script.expectWindow("Stock Currently In Warehouse")
      .check([](Window& w) {
        EXPECT_EQ(w.listOf(w["List"]).rows.size(), 3u);
        EXPECT_EQ(clip(w["WAREHOUSE"].value), "MEL");  // the warehouse that holds the stock
      })
      .type("WAREHOUSE", "")
      .press("GetRecords")  // no warehouse chosen: nothing
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .type("WAREHOUSE", "MEL")
      .type("SELECT_BATCH", "12%")
      .press("GetRecords")
      .check([](Window& w) { EXPECT_EQ(trimmedColumn(w, "List", 2), V{"P2"}); })
      .type("SELECT_BATCH", "")
      .type("SELECT_PRODUCT", "P_")  // a product prefix is literal text: no product starts with "P_"
      .press("GetRecords")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .type("SELECT_PRODUCT", "P1")
      .press("GetRecords")
      .check([](Window& w) {
        // One row per pallet, not per product, hence the same location twice.
        EXPECT_EQ(trimmedColumn(w, "List", 1), (V{"A011", "A011"}));
      })
      .choose("List", 0)
      .press("Delete")  // stock leaves by picking
      .answer("This stock item cannot be deleted: stock leaves the warehouse by picking.", Button::Ok)
      .press("Close");
  StockInWarehouse();
  expectCleanRun();
  // All three items remain, so the refused delete removed nothing.
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item"), "3");
}

TEST_F(Windows, ALineWithPicksKeepsItsProductAndOrdersAtLeastWhatWasPicked) {
  // Two items of 40 units, one for each pallet.
  const auto l = committed("P1", 2, 40, "A011");
  const auto out = order("Stock Out");
  const auto line = lineOut(out, "P1", "Pallet", 2);
  // Takes all 40 units of the first item, which is one of the two pallets ordered. That is the 1
  // in the refusal below. The assertion is fatal because the rest of the script relies on this
  // pick.
  ASSERT_TRUE(vok::wh::pickStock(line, itemsOf(l)[0], 40, Date::fromYmd(2026, 12, 2), "T"));
  // A refused OK leaves the form open, so the next entry is typed into the same window. The pick
  // blocks three things in turn: ordering fewer than picked, changing the product, and deleting
  // the line. Then the pick itself is deleted.
  script.expectWindow("Stock Delivery Orders")
      .choose("OrderList", 0)
      .choose("LineList", 0)
      .press("EditLine")
      .expectWindow("Record Will Be Changed")
      .type("ORDO:PICK_TYPE_ORDERED", "0")
      .press("OK")
      .answer("The ordered quantity cannot be less than the 1 already picked.", Button::Ok)
      .type("ORDO:PICK_TYPE_ORDERED", "2")
      .type("ORDO:PRODUCT_CODE", "P2")
      .press("OK")
      .answer("This line has stock picks: delete them before changing its product or pick type.", Button::Ok)
      .press("Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Stock Delivery Orders")
      .press("DeleteLine")
      .answer("This record cannot be deleted as there are stock picks associated with it.", Button::Ok)
      .choose("PickList", 0)
      .press("DeletePick")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Stock Delivery Orders")
      .check([](Window& w) {
        EXPECT_TRUE(w.listOf(w["PickList"]).rows.empty());
        // With its only pick gone, the line's figure in this column is 0.
        EXPECT_EQ(trimmedColumn(w, "LineList", 3), V{"0"});
      })
      .press("Close");
  StockOutOfWarehouse();
  expectCleanRun();
  // Deleting the pick gives the 40 units back and leaves no exhausted date. COALESCE is needed
  // because CONCAT with a NULL yields NULL, which would hide the units as well.
  EXPECT_EQ(
      one("SELECT CONCAT(UNITS_ONHAND, '/', COALESCE(DATE_EXHAUSTED, '-')) FROM stock_item WHERE ID = ?",
          {itemsOf(l)[0]}),
      "40/-");
}

// "1,5" units on a new stock-in line: refused and kept as typed; OK says so again and
// stores no line; the mended figure is what is stored.
TEST_F(Windows, ARefusedQuantityKeepsTheLineUnsaved) {
  // Counted before the window runs, so the check inside the open form can compare against it.
  const std::string linesBefore = one("SELECT COUNT(*) FROM orders_in");
  script.expectWindow("Stock Into Warehouse Orders")
      .press("Add Order")
      .expectWindow("Record Will Be Added")
      .type("ORD:CUSTFILE_CODE", "ACME")
      .type("ORD:WAREHOUSE_CODE", "MEL")
      .type("ORD:ORDER_NUMBER", "PO9")
      .press("OK")
      .expectWindow("Stock Into Warehouse Orders")
      .press("Add Product")
      .expectWindow("Record Will Be Added")
      .type("ORDI:PRODUCT_CODE", "U1")
      .type("ORDI:UNITS_RECV", "1,5")
      .answer("Invalid Entry", Button::Ok)
      .press("OK")
      .answer("Invalid Entry", Button::Ok)
      .check([&](Window& w) {
        // The same form is still open with the typed text and the focus on the field, so the user
        // can mend the entry without starting again.
        EXPECT_EQ(w.title, "Record Will Be Added");
        EXPECT_EQ(w["ORDI:UNITS_RECV"].value, "1,5");
        EXPECT_EQ(w.focus, w["ORDI:UNITS_RECV"].id);
        // Looked up while the form is still open, before the corrected entry could add a line of
        // its own.
        EXPECT_EQ(one("SELECT COUNT(*) FROM orders_in"), linesBefore);
      })
      .type("ORDI:UNITS_RECV", "15")
      .press("OK")
      .expectWindow("Stock Into Warehouse Orders")
      .press("CLOSE");
  StockIntoWarehouse();
  expectCleanRun();
  // GROUP_CONCAT would show "15,15" or another pair had the refused OK stored a line as well, so a
  // plain "15" also proves there is just one.
  EXPECT_EQ(one("SELECT GROUP_CONCAT(UNITS_RECV) FROM orders_in WHERE PRODUCT_CODE = 'U1'"), "15");
  const auto said = script.messages();
  // One message came on leaving the field and one on pressing OK. The assertion is fatal because
  // the lines below index both.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].caption, "Invalid Entry");
  EXPECT_EQ(said[1].text, said[0].text);
}

// A line's date into the warehouse goes into its put-away records in the line's own
// work. While another user holds those records the work waits once (a short lock wait on
// the session), tells that another user holds the record and stores nothing, the line's
// date included; with the put-aways' update undone once by the server (a trigger raising
// the deadlock error), the work runs again and stores both, telling nothing.
TEST_F(Windows, ALineAndItsPutAwaysAreSavedTogetherOrNotAtAll) {
  const auto o = order("Stock In");
  const auto l = lineIn(o, "P1", 2, 40, 0);
  // Makes the put-away records that the line's date has to reach; without them there would be
  // nothing to lock or to update.
  ASSERT_TRUE(vok::wh::createPutAway(l, Date::fromYmd(2026, 12, 1), "T"));
  // Opens the line's form for change and types a new date. The caller's own steps are queued after
  // OK and before the form runs, so each case adds just what it expects to follow.
  auto changeDate = [&](const char* typed, const std::function<void()>& thenAnswer) {
    ASSERT_EQ(ACCESS_ORDERS_IN.open(), 0);
    // The key goes into the record buffer before the fetch, which loads the line that the form
    // will edit.
    ORDERS_IN.ID = l;
    ASSERT_EQ(ACCESS_ORDERS_IN.fetch(ORDERS_IN.PRIMARY_KEY), 0);
    // Tells the form to change the loaded record rather than add one, so it has to be set before
    // the call.
    GLOBALREQUEST = request::Change;
    script.type("ORDI:DATE_INTO_WH", typed).press("OK");
    thenAnswer();
    UpdateORDERS_IN(o, "ACME", "", "");
    ACCESS_ORDERS_IN.close();
  };
  // Gives the line's date, then the distinct dates of its put-aways. If only some records had
  // changed, the second part would list two dates joined by a comma. GROUP_CONCAT skips NULLs, so
  // COALESCE turns a missing date into '-' and keeps it visible.
  auto dates = [&] {
    return one("SELECT COALESCE(DATE_INTO_WH, '-') FROM orders_in WHERE ID = ?", {l}) + " " +
           one("SELECT GROUP_CONCAT(DISTINCT COALESCE(DATE_INTO_WH, '-')) FROM stock_item WHERE ORDER_IN_ID "
               "= ?",
               {l});
  };
  const std::string before = dates();

  // A second connection plays the other user: its open transaction keeps the row locks until the
  // rollback below.
  db::Connection other;
  ASSERT_TRUE(other.connect(db::Connection::defaultConnectionString()) && other.begin());
  {
    // The locks belong to the transaction, not to this statement, so they outlive the block that
    // closes it.
    db::Statement hold(other);
    ASSERT_TRUE(hold.run("SELECT ID FROM stock_item WHERE ORDER_IN_ID = ? FOR UPDATE", {l}));
  }
  // Set on this thread's session alone, so the wait ends after about one second instead of the
  // server's usual timeout.
  exec("SET SESSION innodb_lock_wait_timeout = 1");
  const auto start = std::chrono::steady_clock::now();
  // After the refusal the form is still open with the changed date, so it has to be cancelled and
  // the cancelling confirmed.
  changeDate("07/12/2026", [&] {
    script.answer("Another user holds this record", Button::Ok)
        .press("Cancel")
        .answer("Are you sure", Button::Yes);
  });
  // Taken before the rollback, so that it measures only the form's run while the rows were locked.
  const auto waited = std::chrono::steady_clock::now() - start;
  (void)other.rollback();
  // Restores the server's global value, so the second half runs with the normal wait.
  exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");
  expectCleanRun();
  // A single wait of one second, with the form's own time added, has to fit under this limit.
  EXPECT_LT(waited, std::chrono::milliseconds(2500)) << "one wait";
  EXPECT_EQ(dates(), before) << "nothing of the work is stored";
  // The refusal, then the question about cancelling.
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].text,
            "Another user holds this record; nothing of this work was saved. Please try again.");

  // Clears what an interrupted earlier run may have left, here and for the trigger below.
  exec("DROP TABLE IF EXISTS undo_left");
  // MyISAM takes no part in transactions, so the trigger's countdown survives the rollback. In an
  // InnoDB table n would return to 1 and every new try would fail again.
  exec("CREATE TABLE undo_left (n INT) ENGINE=MyISAM");  // kept by the undone try
  exec("INSERT INTO undo_left VALUES (1)");
  exec("DROP TRIGGER IF EXISTS stock_item_undone");
  // With n at 1, the first row updated sets it to 0 and raises error 1213, the number MySQL gives
  // a real deadlock. The repeated work finds 0 and goes through.
  exec(
      "CREATE TRIGGER stock_item_undone BEFORE UPDATE ON stock_item FOR EACH ROW BEGIN IF (SELECT n FROM "
      "undo_left) > 0 THEN UPDATE undo_left SET n = n - 1; SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
      "MESSAGE_TEXT = 'Deadlock found when trying to get lock'; END IF; END");
  // The script still holds the messages of the first half, so the count must stay the same rather
  // than be zero.
  const std::size_t told = script.messages().size();
  // No further steps: OK alone has to save and close the form.
  changeDate("08/12/2026", [] {});
  // Read now, because the table is dropped two lines further down.
  const std::string left = one("SELECT n FROM undo_left");
  // Dropped before the table it reads; otherwise an update of stock_item would fail on the missing
  // undo_left.
  exec("DROP TRIGGER stock_item_undone");
  exec("DROP TABLE undo_left");
  expectCleanRun();
  // Proves that the trigger did fire; without this the test would pass even if nothing had been
  // undone.
  EXPECT_EQ(left, "0") << "the first try was undone";
  EXPECT_EQ(script.messages().size(), told) << "nothing told";
  // Both dates moved together: the line's own and the single one shared by its put-aways.
  EXPECT_EQ(dates(), "2026-12-08 2026-12-08");
}

TEST_F(Windows, PutAwayRefusesALocationReservedForAnotherClient) {
  // Reserves A013 for BETA, while the order below belongs to ACME, the default client.
  exec(
      "UPDATE warehouse_location SET CUSTFILE_CODE = 'BETA', EXCLUSIVE_USE_FLAG = 'Y' WHERE LOCATION_CODE = "
      "'A013'");
  const auto o = order("Stock In");
  const auto l = lineIn(o, "P1", 1, 40, 0);
  ASSERT_TRUE(vok::wh::createPutAway(l, Date::fromYmd(2026, 12, 1), "T"));
  // Two ways of not being accepted: A013 exists but is reserved, so a message answers it, while
  // A01 is no location and opens the selection.
  script.expectWindow("Stock Into Warehouse Orders")
      .choose("LIST:2", 0)
      .press("Update Storage Details")
      .expectWindow("Record Will Be Changed")
      .type("STKI:LOCATION_CODE", "A013")
      .answer("This location is reserved for exclusive use of BETA. Please select another.", Button::Ok)
      .type("STKI:LOCATION_CODE", "A01")  // not a location: the selection lists the usable ones
      .expectWindow("Select Warehouse Location")
      .check([](Window& w) {
        // A013 is left out of the selection too, so the reservation cannot be passed by choosing
        // from the list.
        EXPECT_EQ(trimmedColumn(w, "List", 1), (V{"A011", "A012"}));
      })
      .chooseText("List", "A012")
      .press("&Select")
      .expectWindow("Record Will Be Changed")
      .press("OK")
      .expectWindow("Stock Into Warehouse Orders")
      .press("CLOSE");
  StockIntoWarehouse();
  expectCleanRun();
  EXPECT_EQ(one("SELECT LOCATION_CODE FROM stock_item WHERE ORDER_IN_ID = ?", {l}), "A012");
}

TEST_F(Windows, PutAwayClearsALocationWhoseSelectionIsCancelled) {
  const auto o = order("Stock In");
  const auto l = lineIn(o, "P1", 1, 40, 0);
  ASSERT_TRUE(vok::wh::createPutAway(l, Date::fromYmd(2026, 12, 1), "T"));
  // Starts with a valid location, so that an empty field afterwards shows it was cleared and not
  // just never filled.
  exec("UPDATE stock_item SET LOCATION_CODE = 'A011' WHERE ORDER_IN_ID = ?", {l});
  script.expectWindow("Stock Into Warehouse Orders")
      .choose("LIST:2", 0)
      .press("Update Storage Details")
      .expectWindow("Record Will Be Changed")
      .type("STKI:LOCATION_CODE", "ZZ9")  // no such location: nothing chosen leaves the field empty
      .expectWindow("Select Warehouse Location")
      .key(Key::Esc, "List")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        // Neither the typed ZZ9 nor the earlier A011 stays behind, and the focus is back on the
        // field for another try.
        EXPECT_EQ(clip(w["STKI:LOCATION_CODE"].value), "");
        EXPECT_EQ(w.focus, w["STKI:LOCATION_CODE"].id);
      })
      .press("OK")  // an empty location is allowed: the item is not put away yet
      .expectWindow("Stock Into Warehouse Orders")
      .press("CLOSE");
  StockIntoWarehouse();
  expectCleanRun();
  EXPECT_EQ(one("SELECT LOCATION_CODE FROM stock_item WHERE ORDER_IN_ID = ?", {l}), "");
}

TEST_F(Windows, DeliveryOrdersAndChargesAreFoundByTheirFilters) {
  // Two open orders of ACME on different days and a completed one of BETA, so the date, status and
  // client filters each have something to leave out.
  order("Stock Out", "ACME", "2026-12-01");
  order("Stock Out", "ACME", "2026-12-05");
  const auto betaOrder = order("Stock Out", "BETA", "2026-12-05");
  exec("UPDATE orders SET COMPLETED_DATE = '2026-12-06' WHERE ID = ?", {betaOrder});
  script.expectWindow("Stock Delivery Orders")
      .check([](Window& w) {
        // The window opens on orders not yet completed, so BETA's is absent.
        EXPECT_EQ(trimmedColumn(w, "OrderList", 4), (V{"ACME", "ACME"}));
      })
      .type("FR_ORDER_DATE", "05/12/2026")  // one date alone: that day
      .press("GetRecords")
      .check([](Window& w) { EXPECT_EQ(trimmedColumn(w, "OrderList", 8), V{"05/12/2026"}); })
      .type("ORDER_STATUS", "Completed")
      .type("SELECTED_CUSTFILE_CODE", "BETA")
      .press("GetRecords")
      .check([](Window& w) {
        EXPECT_EQ(trimmedColumn(w, "OrderList", 4), V{"BETA"});
        // An order already completed cannot be marked so again, but its charges can still be
        // viewed.
        EXPECT_TRUE(w["MarkCompleted"].disabled);
        EXPECT_FALSE(w["ViewCharges"].disabled);
      })
      .press("ClearFilters")
      .press("GetRecords")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["OrderList"]).rows.size(), 2u); })
      .press("Close");
  StockOutOfWarehouse();
  expectCleanRun();

  // Two open charges, one for each client, and an ACME charge already invoiced. ACME alone
  // therefore gives two rows, and all unbilled gives two different ones.
  exec(
      "INSERT INTO warehouse_charges (SERVICE_CODE, CUSTFILE_CODE, CHARGE_DATE, INVOICE_DATE, STATUS) VALUES "
      "('LABEL', 'ACME', '2026-12-01', NULL, ''), ('LABEL', 'BETA', '2026-12-01', NULL, ''), "
      "('LABEL', 'ACME', '2026-11-01', '2026-11-30', 'B')");
  script.expectWindow("Select Warehouse Charges to Display")
      .press("OK")  // nothing entered: nothing happens
      .expectWindow("Select Warehouse Charges to Display")
      .type("SEL_CUSTFILE_CODE", "ACME")
      .press("OK")
      .expectWindow("View Charges")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 2u); })
      .press("Close")
      .expectWindow("Select Warehouse Charges to Display")
      .type("ALL_UNBILLED", "Y")  // every client's open charges, the client ignored
      .press("OK")
      .expectWindow("View Charges")
      .check([](Window& w) {
        // BETA appears although ACME was entered as the client, and ACME appears once because its
        // invoiced charge is left out.
        EXPECT_EQ(trimmedColumn(w, "List", 8), (V{"ACME", "BETA"}));
      })
      .press("Close")
      .expectWindow("Select Warehouse Charges to Display")
      .press("Cancel");
  ViewWarehouseChargesSelect();
  expectCleanRun();
}

TEST_F(Windows, AProductsCodesAreLookedUpEachUnderTheOneBeforeIt) {
  // NORTH is a delivery point of BETA's SHOPS, not of ACME's: under ACME it opens the
  // selection of ACME's SHOPS points, and nothing chosen keeps the focus on the field.
  PRODUCT = {};
  // Every code is typed in small letters and looked up under the codes above it, so the client has
  // to be entered first.
  script.expectWindow("Record Will Be Added")
      .type("PRO:CUSTFILE_CODE", "acme")
      .type("PRO:CUST_CLIENT_CODE", "shops")
      .type("PRO:CUST_CLIENT_CLIENT_CODE", "north")
      .expectWindow("Select Delivery Point/Sub-Client")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .press("Close")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(w.focus, w["PRO:CUST_CLIENT_CLIENT_CODE"].id);
        // Unlike the put-away form's location, the code stays in the field in capitals when the
        // selection is closed, so the test has to empty it itself before saving.
        EXPECT_EQ(clip(w["PRO:CUST_CLIENT_CLIENT_CODE"].value), "NORTH");
      })
      .type("PRO:CUST_CLIENT_CLIENT_CODE", "")
      .type("PRO:PRODUCT_CODE", "p9")
      .press("OK");
  // Set just before the call, so that the form opens to add a product.
  GLOBALREQUEST = request::Insert;
  UpdatePRODUCT();
  expectCleanRun();
  // The closing slash with nothing after it shows that the delivery point was stored empty; a NULL
  // would have turned the whole CONCAT into NULL.
  EXPECT_EQ(
      one("SELECT CONCAT(CUSTFILE_CODE, '/', CUST_CLIENT_CODE, '/', CUST_CLIENT_CLIENT_CODE) FROM product "
          "WHERE PRODUCT_CODE = 'P9'"),
      "ACME/SHOPS/");
}
