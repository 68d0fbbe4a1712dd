// The printed lists of an order and the current stock report: the pick list's lines per
// pick (pallets counted one each), the shipping list's units per product, the put-away
// list by location, and the stock report's lines (per product, or per product and
// location), its export (CSV, or an .xlsx workbook read back by openpyxl) and PDF name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary/library/glo.h"
#include "platform/report/output_hooks.h"
#include "platform/report/pdf_output.h"
#include "platform/ui/window.h"
#include "tests/report/report_pages.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/reports/stock_reports.h"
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
      lines_.clear();
      for (const auto& p : pages) {
        text_ += readAll(p);
        for (auto& l : test::pageLines(p)) lines_.push_back(std::move(l));
      }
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
  // The column headings line that starts with `headings` and the lines under it, up to
  // the footer's signature lines.
  std::vector<std::string> detailLines(const std::string& headings) const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
      if (out.empty() && !l.starts_with(headings)) continue;
      if (l.find(':') != std::string::npos) break;  // the footer's captions
      out.push_back(l);
    }
    return out;
  }

  std::uint32_t in_ = 0, out_ = 0;
  std::string text_;
  test::PageLines lines_;  // of every page shown, in order
  std::size_t pages_ = 0;
  report::PreviewHook previous_;
};

}  // namespace

// Each list's lines read at their places: the texts of one printed line, left to right.
TEST_F(PrintedLists, PickShippingAndPutAwayLists) {
  script.idle(30000ms);
  PrintPickList(out_);
  ASSERT_EQ(pages_, 1u);
  for (const char* expected : {"STOCK PICK LIST", "Varno Couriers", "Beta Stores", "5 Quay St",
                               "ACME PTY LTD", "FAST", "Picked By:", "Checked By:"})
    EXPECT_TRUE(shows(expected)) << expected;
  // A pallet pick is one pallet whatever its units; a unit pick counts its units, and
  // its type is plural from two.
  EXPECT_EQ(detailLines("WH | Product"),
            (std::vector<std::string>{
                "WH | Product | Location | Pick Qty/Type | Units | Batch Number | "
                "Expiry Date | Haz?",
                "MEL | P1 | A011 | 1 | Pallet | 40 | --", "MEL | P1 | A011 | 1 | Pallet | 40 | --",
                "MEL | U1 | A013 | 5 | Units | 5 | --", "MEL | U1 | A013 | 7 | Units | 7 | --"}));

  PrintShippingList(out_);
  for (const char* expected : {"SHIPPING LIST", "Received in good order and condition:"})
    EXPECT_TRUE(shows(expected)) << expected;
  EXPECT_EQ(detailLines("Product code | Description"),
            (std::vector<std::string>{"Product code | Description | Units", "P1 | 80", "U1 | 12"}));

  PrintPutawayList(in_);
  for (const char* expected : {"STOCK PUT AWAY LIST", "Put Away By:", "MEL"})
    EXPECT_TRUE(shows(expected)) << expected;
  EXPECT_EQ(detailLines("Product | Location"),
            (std::vector<std::string>{"Product | Location | Units | Batch Number | Expiry Date | Haz?",
                                      "P1 | A011 | 40 | --", "P1 | A011 | 40 | --", "P1 | A011 | 40 | --",
                                      "U1 | A013 | 12 | --"}));
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

// Units in thousands print with their separators.
TEST_F(PrintedLists, QuantitiesPrintWithThousandsSeparators) {
  // 1,250 units received, 1,205 and 7 picked, 38 left.
  exec(
      "UPDATE stock_item SET UNITS_RECV = 1250, UNITS_ONHAND = 38, DATE_EXHAUSTED = NULL "
      "WHERE STORAGE_TYPE = 'Unit'");
  exec("UPDATE stock_pick SET UNITS = 1205 WHERE UNITS = 5");
  exec(
      "UPDATE orders_out SET UNITS_PICKED = 1212, PICK_TYPE_PICKED = 1212, PICK_TYPE_ORDERED = 1212 "
      "WHERE PRODUCT_CODE = 'U1'");
  script.idle(30000ms);
  PrintShippingList(out_);
  EXPECT_EQ(detailLines("Product code | Description"),
            (std::vector<std::string>{"Product code | Description | Units", "P1 | 80", "U1 | 1,212"}));
  PrintPutawayList(in_);
  EXPECT_EQ(detailLines("Product | Location").back(), "U1 | A013 | 1,250 | --");
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

// A select that fails says so ("SQL Syntax Error: " and the driver's words); the list
// goes on with what it has read.
TEST_F(PrintedLists, AFailedSelectIsShown) {
  struct Hidden {  // the picks' table out of reach while the list is printed
    Hidden() { exec("RENAME TABLE stock_pick TO stock_pick_hidden"); }
    ~Hidden() { exec("RENAME TABLE stock_pick_hidden TO stock_pick"); }
  };
  {
    Hidden hidden;
    script.answerAlways("SQL Sytax Error", Button::Ok).idle(30000ms);
    PrintPickList(out_);
  }
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  const auto shown = script.messages();
  ASSERT_EQ(shown.size(), 2u);  // once per order line whose picks could not be read
  for (const auto& m : shown) {
    EXPECT_EQ(m.caption, "SQL Sytax Error");
    EXPECT_TRUE(m.text.starts_with("SQL Syntax Error: ")) << m.text;
    EXPECT_NE(m.text.find("stock_pick"), std::string::npos) << m.text;
  }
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

namespace {

// The stock report's folder setting pointed at `dir`.
void stockReportsIn(const test::ScratchFolder& dir) {
  exec("DELETE FROM systable WHERE VARIABLENAME = 'Warehouse Current Stock Reports'");
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Warehouse Current Stock Reports', ?)",
       {dir.path().string()});
}

std::vector<std::string> namesIn(const test::ScratchFolder& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) names.push_back(f.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The PDF and the export need the client, said as each is chosen; a client code that is
// not there opens the selection, and cancelling it puts the cursor back in the field.
TEST_F(PrintedLists, TheStockReportChecksEachCriterionAsItIsGiven) {
  test::ScratchFolder dir;
  stockReportsIn(dir);
  script.expectWindow("Report Progress...")
      .type("CreatePdf", "1")
      .answer("Enter the client code first.", Button::Ok)
      .check([](Window& w) {
        EXPECT_EQ(w["CreatePdf"].value, "0");
        EXPECT_EQ(clip(w["PdfFileName"].value), "");
      })
      .type("XLS_OR_CSV", "CSV")
      .answer("Enter the client code first.", Button::Ok)
      .check([](Window& w) {
        EXPECT_EQ(clip(w["XLS_OR_CSV"].value), "");
        EXPECT_EQ(clip(w["EXP_FILE_NAME"].value), "");
      })
      .type("CLIENT_CODE", "NOSUCH")
      .expectWindow("Select Client")
      .press("Close")
      .expectWindow("Report Progress...")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["CLIENT_CODE"].id); })
      .type("CLIENT_CODE", "ACME")
      .type("XLS_OR_CSV", "CSV")
      .check([&](Window& w) {
        EXPECT_TRUE(clip(w["EXP_FILE_NAME"].value).starts_with(dir / "ACME_CurrentStock_"));
        EXPECT_TRUE(clip(w["EXP_FILE_NAME"].value).ends_with(".CSV"));
      })
      .press("Cancel");
  PrintCurrentStockReport();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(namesIn(dir).empty());
}

// A file name typed by hand gives the export its type by its extension, in any case; a
// name without one asks for the type and writes nothing.
TEST_F(PrintedLists, AnExportNamedByHandTakesItsTypeFromTheName) {
  test::ScratchFolder dir;
  stockReportsIn(dir);
  const struct {
    const char* typed;
    const char* message;  // shown, or null
    std::vector<std::string> files;
  } cases[] = {
      {"ACME_STOCK", "Select export file type.", {}},
      {"acme_stock.csv", nullptr, {"acme_stock.csv"}},
  };
  script.answerAlways("Select export file type.", Button::Ok);
  for (const auto& c : cases) {
    const std::size_t before = script.messages().size();
    script.expectWindow("Report Progress...")
        .type("Warehouse", "MEL")
        .type("CLIENT_CODE", "ACME")
        .type("Preview", "0")
        .type("Print", "0")
        .type("EXP_FILE_NAME", c.typed)
        .press("Pause");
    script.idle(30000ms);
    PrintCurrentStockReport();
    EXPECT_TRUE(script.problems().empty()) << c.typed << ::testing::PrintToString(script.problems());
    const auto shown = script.messages();
    ASSERT_EQ(shown.size(), before + (c.message ? 1 : 0)) << c.typed;
    if (c.message) {
      EXPECT_EQ(shown.back().text, c.message);
    }
    EXPECT_EQ(namesIn(dir), c.files) << c.typed;
  }
  EXPECT_EQ(readAll(dir / "acme_stock.csv"),
            "Product Code,Location,Storage Type,Units On Hand,Originally Received\r\n"
            "\"P1\",\"\",\"Pallet\",40,40\r\n");
}

// An export that cannot be written says what failed, and leaves no part of itself.
TEST_F(PrintedLists, AnExportThatCannotBeWrittenSaysSo) {
  test::ScratchFolder dir;
  stockReportsIn(dir);
  std::filesystem::create_directory(dir / "ACME_STOCK.CSV");  // the name is taken by a folder
  script.expectWindow("Report Progress...")
      .type("Warehouse", "MEL")
      .type("CLIENT_CODE", "ACME")
      .type("Preview", "0")
      .type("Print", "0")
      .type("EXP_FILE_NAME", "ACME_STOCK.CSV")
      .press("Pause")
      .answerAlways("Warning", Button::Ok)
      .idle(30000ms);
  PrintCurrentStockReport();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  const auto shown = script.messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].text.starts_with("The export file " + (dir / "ACME_STOCK.CSV") + " was not written: "))
      << shown[0].text;
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"ACME_STOCK.CSV"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ACME_STOCK.CSV"));
}

namespace {

// The cells of the first sheet of a workbook, read back by openpyxl: one line per row,
// "A1=*Product Code|B1=..." (a bold cell's value after "*"), numbers as numbers print.
std::string workbookRows(const std::string& file) {
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "print('freeze=' + str(ws.freeze_panes))\n"
      "for row in ws.iter_rows():\n"
      "  cells = []\n"
      "  for c in row:\n"
      "    if c.value is None: continue\n"
      "    b = '*' if c.font is not None and c.font.b else ''\n"
      "    t = 'n' if isinstance(c.value, (int, float)) else ''\n"
      "    cells.append(c.coordinate + '=' + b + t + str(c.value))\n"
      "  if cells: print('|'.join(cells))\n";
  return test::runTool({"/usr/bin/python3", "-c", script, file}).output;
}

// "ACME_CurrentStock_" and the minute now, as the report names its files.
std::string stockStemNow() {
  const Date d = Date::today();
  int h = 0, m = 0, sec = 0, hs = 0;
  Time::now().toHms(h, m, sec, hs);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", d.year(), d.month(), d.day(), h, m);
  return std::string("ACME_CurrentStock_") + stamp;
}

}  // namespace

// More stock of ACME in other places: two pallets of P1 (10 units each) in A012 and one
// of P2 (20 units) in A013, beside the pallet of 40 P1 left in A011.
class StockReport : public PrintedLists {
 protected:
  void SetUp() override {
    PrintedLists::SetUp();
    const Date day = Date::fromYmd(2026, 12, 2);
    const auto more = order("Stock In");
    const auto p1 = lineIn(more, "P1", 2, 10, 0);
    const auto p2 = lineIn(more, "P2", 1, 20, 0);
    EXPECT_TRUE(vok::wh::createPutAway(p1, day, "T"));
    EXPECT_TRUE(vok::wh::createPutAway(p2, day, "T"));
    (void)vok::wh::markReceived(more, day);
    placeAll(more, "A012");
    exec("UPDATE stock_item SET LOCATION_CODE = 'A013' WHERE ORDER_IN_ID = ?", {p2});
    EXPECT_TRUE(vok::wh::commitStockIn(more, day));
    stockReportsIn(dir_);
  }
  test::ScratchFolder dir_;
};

// The lines per product, or per product and location, as printed and as exported: a
// workbook (.xlsx, whatever the ".XLS" choice once named it) and a CSV file.
TEST_F(StockReport, ItsLinesArePerProductOrPerLocationInEveryForm) {
  const struct {
    const char* summary;
    const char* format;
    std::vector<std::string> printed;
    std::string exported;
  } cases[] = {
      {"Y",
       "XLS",
       {"P1 | Pallet | 60 | 60", "P2 | Pallet | 20 | 20"},
       "freeze=A2\n"
       "A1=*Product Code|B1=*Location|C1=*Storage Type|D1=*Units On Hand|E1=*Originally Received\n"
       "A2=P1|C2=Pallet|D2=n60|E2=n60\n"
       "A3=P2|C3=Pallet|D3=n20|E3=n20\n"},
      {"N",
       "XLS",
       {"P1 | A011 | Pallet | 40 | 40", "P1 | A012 | Pallet | 20 | 20", "P2 | A013 | Pallet | 20 | 20"},
       "freeze=A2\n"
       "A1=*Product Code|B1=*Location|C1=*Storage Type|D1=*Units On Hand|E1=*Originally Received\n"
       "A2=P1|B2=A011|C2=Pallet|D2=n40|E2=n40\n"
       "A3=P1|B3=A012|C3=Pallet|D3=n20|E3=n20\n"
       "A4=P2|B4=A013|C4=Pallet|D4=n20|E4=n20\n"},
      {"N",
       "CSV",
       {"P1 | A011 | Pallet | 40 | 40", "P1 | A012 | Pallet | 20 | 20", "P2 | A013 | Pallet | 20 | 20"},
       "Product Code,Location,Storage Type,Units On Hand,Originally Received\r\n"
       "\"P1\",\"A011\",\"Pallet\",40,40\r\n"
       "\"P1\",\"A012\",\"Pallet\",20,20\r\n"
       "\"P2\",\"A013\",\"Pallet\",20,20\r\n"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.summary) + " " + c.format;
    std::string exportName;
    script.expectWindow("Report Progress...")
        .type("Warehouse", "MEL")
        .type("CLIENT_CODE", "ACME")
        .type("SUMMARY_REPORT", c.summary)
        .type("Print", "0")
        .type("XLS_OR_CSV", c.format)
        .check([&](Window& w) { exportName = clip(w["EXP_FILE_NAME"].value); })
        .press("Pause");
    script.idle(5000ms);
    PrintCurrentStockReport();
    EXPECT_TRUE(script.problems().empty()) << what << ::testing::PrintToString(script.problems());
    const std::string extension = std::string(c.format) == "XLS" ? ".xlsx" : ".CSV";
    EXPECT_EQ(std::filesystem::path(exportName).extension(), extension) << what;
    ASSERT_TRUE(std::filesystem::exists(exportName)) << what << " " << exportName;
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{std::filesystem::path(exportName).filename()}))
        << what;
    auto printed = detailLines("Product Code");
    ASSERT_FALSE(printed.empty()) << what << ::testing::PrintToString(lines_);
    printed.erase(printed.begin());
    EXPECT_EQ(printed, c.printed) << what;
    EXPECT_EQ(std::string(c.format) == "XLS" ? workbookRows(exportName) : readAll(exportName), c.exported)
        << what;
    std::filesystem::remove(exportName);
  }
}

// "Create PDF File" names the PDF after the client and the minute, in the report folder
// beside the export of the same run; the PDF is written there and opened.
TEST_F(StockReport, ThePdfIsNamedAfterTheClientAndTheMinute) {
  // What the desktop would open with its PDF program.
  std::vector<std::filesystem::path> opened;
  const auto previousOpen = report::PdfOutput::openFile;
  report::PdfOutput::openFile = [&](const std::string& path, const std::string&) { opened.push_back(path); };
  const std::string before = stockStemNow();
  std::string pdfName, exportName;
  script.expectWindow("Report Progress...")
      .type("Warehouse", "MEL")
      .type("CLIENT_CODE", "ACME")
      .type("CreatePdf", "1")
      .type("Preview", "0")
      .type("Print", "0")
      .type("XLS_OR_CSV", "XLS")
      .check([&](Window& w) {
        pdfName = clip(w["PdfFileName"].value);
        exportName = clip(w["EXP_FILE_NAME"].value);
      })
      .press("Pause")
      .idle(30000ms);
  PrintCurrentStockReport();
  const std::string after = stockStemNow();
  report::PdfOutput::openFile = previousOpen;
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  const std::filesystem::path pdf(pdfName);
  EXPECT_EQ(pdf.parent_path(), dir_.path());
  EXPECT_EQ(pdf.extension(), ".pdf");
  EXPECT_TRUE(pdf.stem() == before || pdf.stem() == after) << pdfName;
  EXPECT_EQ(std::filesystem::path(exportName).stem(), pdf.stem());
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdfName;
  EXPECT_EQ(readAll(pdfName).substr(0, 5), "%PDF-");
  EXPECT_EQ(opened, (std::vector<std::filesystem::path>{pdf}));
  EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{pdf.filename(), pdf.stem().string() + ".xlsx"}));
}
