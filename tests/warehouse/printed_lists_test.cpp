// The printed lists of an order and the current stock report: the pick list's lines per
// pick (pallets counted one each), the shipping list's units per product, the put-away
// list by location, and the stock report's export with one line per product.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dictionary/library/glo.h"
#include "platform/report/output_hooks.h"
#include "platform/ui/window.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test::wh;
using namespace std::chrono_literals;

static auto* const printedListsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("wh_printed_lists"));

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrintedLists : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    GLO.LOGIN_ID = "TESTER";
    seedMasters();
    exec("UPDATE control SET COY_NAME = 'Varno Couriers'");
    const Date day = Date::fromYmd(2026, 12, 1);
    in_ = order("Stock In");
    const auto pallets = lineIn(in_, "P1", 3, 40, 0);
    const auto units = lineIn(in_, "U1", 0, 0, 12, "Y");
    EXPECT_TRUE(vok::wh::createPutAway(pallets, day, "T"));
    EXPECT_TRUE(vok::wh::createPutAway(units, day, "T"));
    (void)vok::wh::markReceived(in_, day);
    placeAll(in_, "A011");
    exec("UPDATE stock_item SET LOCATION_CODE = 'A013' WHERE STORAGE_TYPE = 'Unit'");
    EXPECT_TRUE(vok::wh::commitStockIn(in_, day));
    out_ = order("Stock Out");
    exec("UPDATE orders SET SHIP_TO = 'Beta Stores\r\n5 Quay St', CARRIER_CODE = 'FAST' WHERE ID = ?",
         {out_});
    const auto palletLine = lineOut(out_, "P1", "Pallet", 2);
    const auto unitLine = lineOut(out_, "U1", "Unit", 12);
    const auto items = itemsOf(pallets);
    EXPECT_TRUE(vok::wh::pickStock(palletLine, items[0], 40, day, "T"));
    EXPECT_TRUE(vok::wh::pickStock(palletLine, items[1], 40, day, "T"));
    EXPECT_TRUE(vok::wh::pickStock(unitLine, itemsOf(units)[0], 5, day, "T"));
    EXPECT_TRUE(vok::wh::pickStock(unitLine, itemsOf(units)[0], 7, day, "T"));
    previous_ = report::setPreviewHook([this](const std::vector<std::string>& pages, const std::string&) {
      text_.clear();
      for (const auto& p : pages) text_ += readAll(p);
      pages_ = pages.size();
      return false;  // looked at, not printed
    });
  }
  void TearDown() override {
    report::setPreviewHook(previous_);
    expectInvariants();
    test::ScriptedTest::TearDown();
  }
  bool shows(const std::string& what) const { return text_.find(what) != std::string::npos; }

  std::uint32_t in_ = 0, out_ = 0;
  std::string text_;
  std::size_t pages_ = 0;
  report::PreviewHook previous_;
};

}  // namespace

TEST_F(PrintedLists, PickShippingAndPutAwayLists) {
  script.idle(30000ms);
  PrintPickList(out_);
  ASSERT_EQ(pages_, 1u);
  for (const char* expected : {"STOCK PICK LIST", "Varno Couriers", "Beta Stores", "5 Quay St",
                               "ACME PTY LTD", "FAST", "Pallet", "Units", "Picked By:", "Checked By:"})
    EXPECT_TRUE(shows(expected)) << expected;
  EXPECT_FALSE(shows("Pallets"));  // one pick row is one pallet

  PrintShippingList(out_);
  for (const char* expected :
       {"SHIPPING LIST", "P1", "80", "U1", "12", "Received in good order and condition:"})
    EXPECT_TRUE(shows(expected)) << expected;

  PrintPutawayList(in_);
  for (const char* expected : {"STOCK PUT AWAY LIST", "A011", "A013", "Put Away By:", "MEL"})
    EXPECT_TRUE(shows(expected)) << expected;
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

TEST_F(PrintedLists, CurrentStockExportsOneLinePerProduct) {
  test::ScratchFolder dir;
  exec("DELETE FROM systable WHERE VARIABLENAME = 'Warehouse Current Stock Reports'");
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Warehouse Current Stock Reports', ?)",
       {dir.path().string()});
  script.expectWindow("Report Progress...")
      .type("Warehouse", "MEL")
      .type("CLIENT_CODE", "ACME")
      .type("Preview", "0")
      .type("Print", "0")
      .type("XLS_OR_CSV", "CSV")
      .press("Pause")
      .idle(30000ms);
  PrintCurrentStockReport();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  std::vector<std::filesystem::path> files;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) files.push_back(f.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("ACME_CurrentStock_"));
  EXPECT_EQ(files[0].extension(), ".CSV");
  // One pallet of P1 is left on hand; the emptied pallets and units are not stock.
  EXPECT_EQ(readAll(files[0].string()),
            "Product Code,Location,Storage Type,Units On Hand,Originally Received\r\n"
            "\"P1\",\"\",\"Pallet\",40,40\r\n");
}

TEST_F(PrintedLists, TheExportNeedsItsRight) {
  test::TestRights rights;
  rights.set("PrintCurrentStockReport", 1);  // "Access" alone
  test::ScratchFolder dir;
  exec("DELETE FROM systable WHERE VARIABLENAME = 'Warehouse Current Stock Reports'");
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Warehouse Current Stock Reports', ?)",
       {dir.path().string()});
  script.expectWindow("Report Progress...")
      .check([](Window& w) {
        EXPECT_TRUE(w.find("XLS_OR_CSV")->disabled);
        EXPECT_TRUE(w.find("EXP_FILE_NAME")->disabled);
      })
      .type("Warehouse", "MEL")
      .type("CLIENT_CODE", "ACME")
      .type("Preview", "0")
      .type("Print", "0")
      .press("Pause")
      .idle(30000ms);
  PrintCurrentStockReport();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
