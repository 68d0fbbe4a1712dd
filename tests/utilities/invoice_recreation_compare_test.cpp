// The utilities program re-creates a past invoice with the invoicing's own routine: for
// the invoice company's daily run (tests/invoicing/invoice_fixture.h), each client's
// re-created PDF reads line for line as the PDF the run stored, in each layout, and its
// totals are the statement's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "accounts/invoicing/invoice_recreation.h"
#include "accounts/invoicing/invoice_run.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"
#include "utilities/frame/utility_frame.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const invoiceRecreationCompareTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("util_recreate"));

namespace {

// The text's lines, trailing blanks removed, blank lines left out (pdftotext -layout
// spaces pages with them).
V textLines(const std::string& text) {
  V lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f' || line.back() == '\r'))
      line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class InvoiceRecreationCompare : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    script.idle(60000ms);
  }
  test::ScratchFolder dir;
};

TEST_F(InvoiceRecreationCompare, TheRecreatedInvoiceReadsLineForLineAsTheRunsOwn) {
  struct Case {
    const char* page;
    bool fuelColumn;
  } cases[] = {{"P", false}, {"L", false}, {"P", true}};
  // Worked out in invoice_fixture.h: "client|number|current period|GST".
  const V statements{"DAY1|1001|170.75|15.75", "DAY2|1002|88.00|8.00"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.fuelColumn ? " with the fuel column" : ""));
    test::setUpCompany();
    std::filesystem::remove_all(dir.path() / "archive");
    invoicing::InvoiceRunSettings s;
    s.billingPeriod = "D";
    s.runDate = test::runDate();
    s.pageFormat = c.page;
    s.fuelColumn = c.fuelColumn;
    s.messages = {"Thank you for your business", "", "", "", ""};
    s.archiveRoot = (dir.path() / "archive").string();
    s.company = "Varno Couriers";
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    const auto done = invoicing::runInvoices(s, hooks);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(
        test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, GST_CHARGES FROM stmnt ORDER BY STMNT_NO"),
        statements);

    for (const invoicing::ClientRun& run : done) {
      SCOPED_TRACE(run.client);
      ASSERT_TRUE(run.pdfWritten);
      const V original = textLines(test::pdfText(run.pdfFile));
      // The stored file is lost: the utilities program makes it again.
      std::filesystem::remove(run.pdfFile);
      invoicing::RecreateRequest r;
      r.client = run.client;
      r.date = test::runDate();
      r.pageFormat = c.page;
      r.fuelColumn = c.fuelColumn;
      r.messages = s.messages;
      r.archiveRoot = s.archiveRoot;
      r.productTitle = utilities::kProductTitle;
      const invoicing::RecreateOutcome out = invoicing::recreateInvoice(r);
      ASSERT_TRUE(out.written) << out.message;
      EXPECT_EQ(out.pdfFile, run.pdfFile) << "the same place in the archive";
      const V again = textLines(test::pdfText(out.pdfFile));
      ASSERT_FALSE(original.empty());
      EXPECT_EQ(again.size(), original.size());
      for (std::size_t i = 0; i < original.size() && i < again.size(); ++i)
        EXPECT_EQ(again[i], original[i]) << "line " << i + 1;

      // The totals are the statement's.
      const std::string total = test::column("SELECT STMNT_AMT FROM stmnt WHERE STMNT_NO = ?",
                                             {static_cast<long long>(run.statementNo)})
                                    .at(0);
      const std::string gst = test::column("SELECT GST_CHARGES FROM stmnt WHERE STMNT_NO = ?",
                                           {static_cast<long long>(run.statementNo)})
                                  .at(0);
      std::string joined;
      for (const auto& l : again) joined += l + "\n";
      EXPECT_NE(joined.find(total), std::string::npos) << total << " missing from\n" << joined;
      EXPECT_NE(joined.find(gst), std::string::npos) << gst << " missing from\n" << joined;
      EXPECT_NE(joined.find(std::to_string(run.statementNo)), std::string::npos);
    }
  }
}

}  // namespace
