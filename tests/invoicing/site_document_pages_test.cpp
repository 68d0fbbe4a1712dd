// Where the site edition's delivery note and pre-alert put their words on the page: one
// job's documents are written as PDFs and the words' places (pdftotext -bbox) are checked
// against the layouts' positions, in thousandths of an inch from the left edge of the
// printable area; heights within the job block are taken from the "Shipper:" caption,
// which stands two points below the block's top. VOK_KEEP_SITE_PAGES names a folder to
// keep the PDFs in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "accounts/site_documents/site_documents.h"
#include "services/settings/settings_access.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/invoicing/pdf_words.h"

using namespace vok;
using namespace std::chrono_literals;

static auto* const siteDocumentPagesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_site_pages"));

namespace {

constexpr double kNoteLeft = 18;  // the notes' left margin, in points

struct NotePlace {
  const char* text;
  double thou;
};

// The word's top below the block's top, in thousandths of an inch.
double thouBelowBlockTop(const std::vector<test::PdfWord>& words, const test::PdfWord& w) {
  const test::PdfWord* shipper = test::findWord(words, "Shipper:");
  return shipper ? (w.y - shipper->y + 2) / test::kPointsPerThou : -1e9;
}

// A number printed in the column that starts at `from` and ends where the next starts.
::testing::AssertionResult numberInColumn(const std::vector<test::PdfWord>& words, const std::string& text,
                                          double from, double to) {
  const double left = kNoteLeft + from * test::kPointsPerThou, right = kNoteLeft + to * test::kPointsPerThou;
  std::string seen;
  for (const test::PdfWord& w : words) {
    if (w.text != text) continue;
    if (w.x >= left - 1.5 && w.right <= right + 1.5) return ::testing::AssertionSuccess();
    seen += " " + std::to_string(w.x) + "-" + std::to_string(w.right);
  }
  return ::testing::AssertionFailure()
         << '"' << text << "\" not within " << left << " to " << right << " pt; found at:" << seen;
}

class SiteDocumentPages : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    test::emptyTables({"INV_DRIV", "DRIVFILE", "INV_DETAIL", "INV_PACKID"});
    const std::string d = test::runDate().toSql();
    test::exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, MOBILE_PHONE, VEH_DESCR) VALUES (11, 'Ned Eleven', "
        "'0400 111', 'Prime mover')");
    test::exec(
        "UPDATE inv SET JOB_TYPE = 'LCL', DEL_REQ_DATE = ?, PUP_REQ_DATE = ?, CUSTOMS_FORMALITY = 'Cleared', "
        "ITEMS = 7, WEIGHT = 21.2, CUBIC = 1.5 WHERE JOB_NO = 101",
        {d, d});
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG, JOB_DATE) VALUES (101, 11, 'ABC123', ?)", {d});
    test::exec(
        "INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, ITEMS, WEIGHT, CUBIC, CONTAINER_NO, "
        "TRUCK_REG, "
        "BILL_OF_LADING, LENGTH, WIDTH, HEIGHT) VALUES "
        "(101, 1, 'Crates', 3, 10.6, 0.75, 'CONT-A', 'ABC123', 'BL-1', 120, 80, 90)");
    for (int i = 1; i <= 8; ++i)
      SET_SYSTABLE_VALUE("Driver Delivery Note Header " + std::to_string(i), "Head" + std::to_string(i));
    pdfOnly = test::pdfOnlyInto(dir.path(), "101.pdf");
    script.idle(60000ms);
  }
  void TearDown() override {
    for (int i = 1; i <= 8; ++i) SET_SYSTABLE_VALUE("Driver Delivery Note Header " + std::to_string(i), "");
    test::ScriptedTest::TearDown();
  }
  std::vector<test::PdfWord> wordsOf(const site::DocumentOutcome& out, const std::string& keepAs,
                                     int page = 1) {
    if (!out.pdfWritten) return {};
    if (const char* keep = std::getenv("VOK_KEEP_SITE_PAGES"))
      std::filesystem::copy_file(out.pdfFile, std::filesystem::path(keep) / (keepAs + ".pdf"),
                                 std::filesystem::copy_options::overwrite_existing);
    return test::pdfWords(out.pdfFile, page);
  }
  // The eight header lines: four beside the consignee box from 1500, four beside the
  // driver's box from 2167, a sixth of an inch apart.
  void expectHeaderLines(const std::vector<test::PdfWord>& words, double x) {
    for (int i = 0; i < 8; ++i) {
      const std::string text = "Head" + std::to_string(i + 1);
      EXPECT_TRUE(test::wordStandsAt(words, text, x, kNoteLeft));
      const test::PdfWord* w = test::findWord(words, text);
      ASSERT_NE(w, nullptr) << text;
      EXPECT_NEAR(thouBelowBlockTop(words, *w), 1500 + 167 * i, 21) << text;
    }
  }
  test::ScratchFolder dir;
  report::ReportOutput pdfOnly;
};

TEST_F(SiteDocumentPages, DeliveryNotePlacesItsBlockGoodsAndTotals) {
  const auto words =
      wordsOf(site::PrintDriverDeliveryNote_ZENTA(101, "ABC123", "ALL", pdfOnly), "delivery_note");
  ASSERT_FALSE(words.empty());
  expectHeaderLines(words, 3646);
  for (const NotePlace& p : {NotePlace{"Job", 0},
                             {"Booking", 0},
                             {"Xref", 0},
                             {"Bill", 0},
                             {"ETD:", 4063},
                             {"ETA:", 4063},
                             {"Description", 260},
                             {"Dimensions", 2917},
                             {"No.", 5000},
                             {"Gross", 5833},
                             {"Cubic", 6771},
                             {"Crates", 208},
                             {"120", 2917},
                             {"Totals", 4479}})
    EXPECT_TRUE(test::wordStandsAt(words, p.text, p.thou, kNoteLeft));
  // The goods line's and the job's figures under their headings.
  EXPECT_TRUE(numberInColumn(words, "3", 5208, 5833));
  EXPECT_TRUE(numberInColumn(words, "10.6", 5833, 6771));
  EXPECT_TRUE(numberInColumn(words, "0.750", 6875, 7800));
  EXPECT_TRUE(numberInColumn(words, "7", 5208, 5833));
  EXPECT_TRUE(numberInColumn(words, "21.2", 5833, 6771));
  EXPECT_TRUE(numberInColumn(words, "1.500", 6875, 7800));
  // The driver's box is the third, from 2000.
  const test::PdfWord* driver = test::findWord(words, "Ned");
  ASSERT_NE(driver, nullptr);
  EXPECT_GT(thouBelowBlockTop(words, *driver), 2000);
  EXPECT_LT(thouBelowBlockTop(words, *driver), 3000);
  for (const char* footer : {"Prepared", "SIGNATURE:", "Stamp:"})
    EXPECT_NE(test::findWord(words, footer), nullptr) << footer;
}

TEST_F(SiteDocumentPages, PreAlertPlacesItsBookingNumberInfoLinesAndColumns) {
  // The job block twice, a page each; the second page then holds the goods and totals.
  const auto out = site::PrintClientPreAlert_ZENTA(101, "CBPA", pdfOnly);
  EXPECT_TRUE(test::wordStandsAt(wordsOf(out, "pre_alert"), "Booking", 5573, kNoteLeft));
  const auto words = wordsOf(out, "pre_alert", 2);
  ASSERT_FALSE(words.empty());
  expectHeaderLines(words, 3750);
  // "Booking Number:" and the job number at the top right, 63 below the block's top.
  EXPECT_TRUE(test::wordStandsAt(words, "Booking", 5573, kNoteLeft));
  EXPECT_TRUE(test::wordStandsAt(words, "101", 6667, kNoteLeft));
  const test::PdfWord* booking = test::findWord(words, "Booking");
  ASSERT_NE(booking, nullptr);
  EXPECT_NEAR(thouBelowBlockTop(words, *booking), 63, 21);
  // The five information lines at the left from 3167, without labels.
  int line = 0;
  for (const char* first : {"ETD:", "ETA:", "Customs", "Container", "Bill"}) {
    EXPECT_TRUE(test::wordStandsAt(words, first, 208, kNoteLeft)) << first;
    const test::PdfWord* w = test::findWord(words, first);
    ASSERT_NE(w, nullptr) << first;
    EXPECT_NEAR(thouBelowBlockTop(words, *w), 3167 + 190 * line++, 21) << first;
  }
  for (const NotePlace& p : {NotePlace{"Description", 260},
                             {"No.", 4479},
                             {"Gross", 5521},
                             {"Cubic", 6667},
                             {"Crates", 208},
                             {"Totals", 3542}})
    EXPECT_TRUE(test::wordStandsAt(words, p.text, p.thou, kNoteLeft));
  EXPECT_TRUE(numberInColumn(words, "3", 4688, 5521));
  EXPECT_TRUE(numberInColumn(words, "10.6", 5521, 6667));
  EXPECT_TRUE(numberInColumn(words, "0.750", 6771, 7800));
  EXPECT_TRUE(numberInColumn(words, "7", 4688, 5521));
  // No dimensions column, no job type or bill of entry labels, no receiver's footer.
  for (const char* absent : {"Dimensions", "120", "Job", "Xref", "Entry:", "Prepared", "Stamp:"})
    EXPECT_EQ(test::findWord(words, absent), nullptr) << absent;
}

}  // namespace
