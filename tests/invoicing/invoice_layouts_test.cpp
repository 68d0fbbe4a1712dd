// What each layout prints, band by band, on the company of invoice_fixture.h: the fuel
// column's split of the job charge and its period totals, the KDW job charges total,
// the YRB leg prices, containers and the order of its card surcharge and discount, the
// portrait's daily clients without credits, and the page rule with its "continues" line.
#include "accounts/invoicing/invoice_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/invoicing/invoice_document.h"
#include "dictionary/library/glo.h"
#include "platform/report/report_engine.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"

using namespace vok;
using V = std::vector<std::string>;
using invoicing::LayoutKind;

static auto* const invoiceLayoutsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("invoicing_layouts"));

namespace {

struct Printed {
  std::string band;
  invoicing::InvoiceLine line;
};

struct Document {
  std::vector<Printed> bands;
  invoicing::InvoiceState state;
  invoicing::InvoiceResult result;
  V names() const {
    V out;
    for (const auto& b : bands) out.push_back(b.band);
    return out;
  }
  const Printed* first(const std::string& band, const std::string& text = {}) const {
    for (const auto& b : bands)
      if (b.band == band && (text.empty() || b.line.text.find(text) != std::string::npos)) return &b;
    return nullptr;
  }
  int count(const std::string& band) const {
    int n = 0;
    for (const auto& b : bands) n += b.band == band;
    return n;
  }
};

Document print(LayoutKind kind, const std::string& client, bool statement = false, int lines = 0) {
  invoicing::InvoiceRequest req;
  req.layout = kind;
  req.client = client;
  req.runDate = test::runDate();
  req.statement = statement;
  req.linesPerPage = lines;
  Document d;
  invoicing::InvoiceDocument doc(req, d.state);
  EXPECT_TRUE(doc.prepare()) << doc.result().message;
  doc.print([&](const std::string& band) { d.bands.push_back({band, d.state.line}); });
  d.result = doc.result();
  return d;
}

std::string s(const Decimal& d) { return d.rescaled(2).toString(); }

class InvoiceLayouts : public ::testing::Test {
 protected:
  void SetUp() override { test::setUpCompany(); }
};

TEST_F(InvoiceLayouts, FuelColumnSplitsTheChargeAndDropsTheNotes) {
  Document d = print(LayoutKind::LandscapeFuel, "DAY1");
  const Printed* job = d.first("INVDET");
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->line.jobNo, 101u);
  EXPECT_EQ(s(job->line.charge), "95.00");  // 100.00 less 5.00 fuel
  EXPECT_EQ(s(job->line.fuel), "5.00");
  EXPECT_EQ(s(job->line.total), "110.00");
  EXPECT_EQ(d.first("SETTLDISC"), nullptr);         // no fuel note
  EXPECT_EQ(d.first("OTHER_CHARGE_DET"), nullptr);  // no toll line
  // Job Chg + Fuel Chg + GST = Total.
  EXPECT_EQ(s(d.state.periodXgst), "150.00");  // 170.75 - 5.00 - 15.75
  EXPECT_EQ(s(d.state.periodXgst + d.state.totals.fuel + d.state.totals.gstCharges),
            s(d.state.totals.currOs));
}

TEST_F(InvoiceLayouts, KdwShowsChargeWithoutFuelAndItsJobChargesTotal) {
  Document d = print(LayoutKind::Kdw, "DAY1");
  EXPECT_EQ(s(d.first("INVDET")->line.charge), "95.00");
  const Printed* total = d.first("TOTAL_JOB_CHARGES");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(s(total->line.charge), "150.00");  // 170.75 - 15.75 - 5.00: jobs and fee, no fuel
  EXPECT_EQ(s(total->line.fuel), "5.00");
  EXPECT_EQ(s(total->line.total), "170.75");
}

TEST_F(InvoiceLayouts, YrbPricesEachLegListsContainersAndChargesTheCompanyFee) {
  test::exec("INSERT INTO branches (BRANCH, COY_NAME, ADMIN_FEE) VALUES ('NTH', 'North', 9.00)");
  test::exec(
      "UPDATE custfile SET BRANCH = 'NTH', CC_PERCENTAGE = 2.00, SETTL_DISC = 2.50, "
      "DEDUCT_SETTL_DISC_ON_INV = 1 WHERE CLIENT_CODE = 'DAY1'");
  test::exec("UPDATE inv SET LEG_CHG = 50.00, FR_DET1 = '1 Dock Rd' WHERE JOB_NO = 101");
  test::exec("INSERT INTO inv_foj (JOB_NO, POSITION, TO_LOC, LEG_CHG) VALUES (101, 3, 'Gamma', 45.00)");
  test::exec(
      "INSERT INTO inv_cont (JOB_NO, CONTAINER_NO, CONTAINER_TYPE) VALUES (101, 'MSKU1234567', '20GP'), "
      "(101, '', 'blank')");
  Document d = print(LayoutKind::Yrb, "DAY1");
  EXPECT_EQ(d.first("INVDET")->line.from, "Alpha: 1 Dock Rd");
  EXPECT_NE(d.first("INVADDITIONALCHG", "Alpha to Beta ( $50.00 )"), nullptr);
  EXPECT_NE(d.first("INVADDITIONALCHG", "Beta to Gamma ( $45.00 )"), nullptr);
  EXPECT_EQ(d.count("INVCONTAINER"), 1);
  // The company's fee (5.00), not the branch's; GST 15%.
  EXPECT_EQ(s(d.first("ADMINFEE")->line.charge), "5.00");
  EXPECT_EQ(s(d.first("ADMINFEE")->line.gst), "0.75");
  // The card surcharge comes before the discount: 2% of 170.75 = 3.42 with GST.
  const V order = d.names();
  auto at = [&](const char* band) { return std::find(order.begin(), order.end(), band) - order.begin(); };
  EXPECT_LT(at("OTHER_CHARGE_DET"), at("SETTLDISC2"));
  const Printed* card = d.first("OTHER_CHARGE_DET", "Credit Card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(s(card->line.total), "3.42");
  EXPECT_EQ(d.first("PCJDET"), nullptr);
  EXPECT_EQ(d.first("WAREHOUSE_DET"), nullptr);
}

TEST_F(InvoiceLayouts, PortraitDailyClientShowsNoCreditsAndTheDiscountIsDeducted) {
  test::exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, TRAN_DATE) VALUES (720, 'DAY1', "
      "'C/N', "
      "'NEW', 11.00, ?)",
      {test::runDate().toSql()});
  test::exec(
      "UPDATE custfile SET SETTL_DISC = 2.50, DEDUCT_SETTL_DISC_ON_INV = 1 WHERE CLIENT_CODE = 'DAY1'");
  Document d = print(LayoutKind::Portrait, "DAY1", true);
  EXPECT_EQ(d.first("PCJDET"), nullptr);
  const Printed* disc = d.first("SETTLDISC2");
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->line.text, "Discount on this Invoice @ 2.50%");
  EXPECT_EQ(s(disc->line.charge), "-3.75");  // 2.5% of 150.00
  EXPECT_EQ(s(disc->line.gst), "-0.38");
  EXPECT_EQ(s(disc->line.total), "-4.13");
  EXPECT_EQ(s(d.state.totals.currOs), "166.62");
}

// With 3 lines a page the fourth counted line starts a new page after "continues", and
// the new page repeats the column headings.
TEST_F(InvoiceLayouts, FullPageContinuesWithHeadingsAgain) {
  Document d = print(LayoutKind::Landscape, "DAY1", false, 3);
  const V names = d.names();
  const V start(names.begin(), names.begin() + 7);
  EXPECT_EQ(start, (V{"TRANSPORTHEAD", "INVDET", "INVADDITIONALCHG", "INVCOMMENT", "CONTINUE",
                      "TRANSPORTHEAD", "INVCOMMENT"}));
  EXPECT_EQ(names.back(), "REMITLINES");
  EXPECT_EQ(d.first("INVCOMMENT")->line.text, "AB");
}

// Every band of every layout printed onto pages, from a layout whose builder is gone (as
// the run builds it): the bands may read only the document's state. The job with a
// further leg prints its "On To:" line beside the leg's place. Under the sanitizer build
// (with stack-use-after-return checks on for this program) a band reading its dead
// builder ends the test.
TEST_F(InvoiceLayouts, EveryBandOfEveryLayoutPrintsFromTheDocumentAlone) {
  test::exec(
      "INSERT INTO inv_foj (JOB_NO, POSITION, TO_LOC, SERVICE, LEG_CHG) VALUES (101, 3, 'Gamma', "
      "'VAN', 45.00)");
  test::exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, TRAN_DATE, REFERENCE) VALUES (730, "
      "'DAY1', 'CSH', 'NEW', 12.00, ?, 'CHQ30')",
      {test::runDate().toSql()});
  for (LayoutKind kind : {LayoutKind::Landscape, LayoutKind::LandscapeFuel, LayoutKind::Portrait,
                          LayoutKind::Yrb, LayoutKind::Kdw}) {
    SCOPED_TRACE(invoicing::layoutProcedureName(kind));
    invoicing::InvoiceRequest req;
    req.layout = kind;
    req.client = "DAY1";
    req.runDate = test::runDate();
    req.statement = true;
    invoicing::InvoiceState state;
    invoicing::InvoiceDocument doc(req, state);
    ASSERT_TRUE(doc.prepare()) << doc.result().message;
    const report::ReportLayout layout = invoicing::invoiceLayout(kind, state);
    report::ReportEngine engine(layout);
    std::vector<std::string> printed;
    doc.print([&](const std::string& band) {
      printed.push_back(band);
      EXPECT_TRUE(engine.print(band)) << band;
    });
    EXPECT_NE(std::find(printed.begin(), printed.end(), "INVFOJ"), printed.end());
    for (const auto& [name, band] : layout.bands) EXPECT_TRUE(engine.print(name)) << name;
    ASSERT_TRUE(engine.finish());
    std::vector<std::string> legLines;
    for (const std::string& file : engine.pageFiles())
      for (const std::string& line : test::pageLines(file))
        if (line.find("On To:") != std::string::npos) legLines.push_back(line);
    ASSERT_FALSE(legLines.empty());
    // The leg's line: "On To:", then the leg's place (KDW shows the delivery line, which
    // this leg leaves empty, and its service).
    const std::string want = kind == LayoutKind::Kdw ? "On To: | VAN" : "On To: | Gamma";
    EXPECT_EQ(legLines.front().rfind(want, 0), 0u) << legLines.front();
  }
}

}  // namespace
