// Where the customer layouts put their words on the page: a daily run writes DAY1's
// document in each layout, and the words' places in the PDF (pdftotext -bbox) are
// checked against the layout's positions in thousandths of an inch from the left edge
// of the detail area. VOK_KEEP_INVOICE_PAGES names a folder to keep the PDFs in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "accounts/invoicing/invoice_run.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/invoicing/pdf_words.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;

static auto* const invoicePagesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_pages"));

namespace {

constexpr double kLeft = 18;  // the layouts' left margin, in points

using Word = test::PdfWord;

std::vector<Word> wordsOf(const std::string& pdf) { return test::pdfWords(pdf); }

::testing::AssertionResult standsAt(const std::vector<Word>& words, const std::string& text, double thou) {
  return test::wordStandsAt(words, text, thou, kLeft);
}

class InvoicePages : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    script.idle(60000ms);
  }
  // DAY1's document in the layout the settings choose; its PDF's first page's words.
  std::vector<Word> page(const std::string& format, const std::string& pageFormat, bool fuel) {
    invoicing::InvoiceRunSettings s;
    s.runDate = test::runDate();
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    s.fromClient = "DAY1";
    s.detailLinesFormat = format;
    s.pageFormat = pageFormat;
    s.fuelColumn = fuel;
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return false; };
    hooks.tell = [](const std::string&, const std::string&) {};
    auto done = invoicing::runInvoices(s, hooks);
    if (done.size() != 1 || !done[0].pdfWritten) return {};
    if (const char* keep = std::getenv("VOK_KEEP_INVOICE_PAGES"))
      std::filesystem::copy_file(done[0].pdfFile,
                                 std::filesystem::path(keep) / ((format.empty() ? pageFormat : format) +
                                                                (fuel ? "_fuel" : "") + ".pdf"),
                                 std::filesystem::copy_options::overwrite_existing);
    return wordsOf(done[0].pdfFile);
  }
  test::ScratchFolder dir;
};

struct Place {
  const char* text;
  double thou;
};

TEST_F(InvoicePages, FuelColumnLayoutPlacesHeadingsAndTotals) {
  auto words = page("", "L", true);
  ASSERT_FALSE(words.empty());
  for (const Place& p : {Place{"Line/CN#", 4813},
                         {"Wait", 7667},
                         {"Hire", 8083},
                         {"Toll", 9646},
                         {"Reference", 3563},
                         {"PERIOD", 94},
                         {"Total:", 9615}})
    EXPECT_TRUE(standsAt(words, p.text, p.thou));
}

TEST_F(InvoicePages, YrbLayoutPlacesItsHeaderAndRemittance) {
  auto words = page("YRB", "P", false);
  ASSERT_FALSE(words.empty());
  for (const Place& p : {Place{"YRB", 354},
                         {"Account:", 4792},
                         {"Period", 4479},
                         {"Page:", 5000},
                         {"Serv.", 7458},
                         {"Reference", 6042},
                         {"Please", 146},
                         {"Invoice", 4396}})
    EXPECT_TRUE(standsAt(words, p.text, p.thou));
}

TEST_F(InvoicePages, KdwLayoutPlacesItsColumnsAndJobTotal) {
  auto words = page("KDW", "L", false);
  ASSERT_FALSE(words.empty());
  for (const Place& p :
       {Place{"Customer", 1250}, {"Reference", 3552}, {"Serv.", 4844}, {"Amt.", 6313}, {"Date", 198}})
    EXPECT_TRUE(standsAt(words, p.text, p.thou));
  // "Total Job Charges" starts at 4479.
  bool found = false;
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    found = found || (words[i].text == "Total" && words[i + 1].text == "Job" &&
                      std::fabs(words[i].x - (kLeft + 4479 * 0.072)) <= 1.5);
  EXPECT_TRUE(found);
}

}  // namespace
