// The job quote and the client price lists on a small rate book: a client with its own
// rate to one town, a general rate with weight breaks that every other town falls back
// to; every price on the lists is checked against the job pricing's own answer for the
// same job, and one of each by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "accounts/documents/documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/systable.h"
#include "platform/base/picture.h"
#include "services/mail/email_send.h"
#include "services/pricing/pricing.h"
#include "tests/report/report_pages.h"
#include "tests/services/pricing_fixture.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;
using test::dec;

static auto* const quoteAndPriceListTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("documents_quote"));

namespace {

using vok::test::exec;

// Sydney is the from-town; Parramatta (20 km) has the client's own rate; Penrith (50 km)
// and Newcastle (160 km, not on the short list) fall back to the general rate; Auckland
// is international.
class Documents : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_FOJ", "INV_ADDC", "CUSTFILE", "CUSTCONT", "CONTROL", "SERVICE", "BRANCHES",
                       "RATES", "RATES_WBREAK", "CUSTDISC", "CUSTRATES", "CUSTCUBCONV", "LOCFILE", "DISTFILE",
                       "SYSTABLE", "CONFIG"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, ABN, GST_PERCENT1, GST_START_DATE1, "
        "FUEL_RATE1_BEFORE_SWITCH, "
        "FUEL_RATE1_AFTER_SWITCH, FUEL_PERCENT_SWITCH_DATE, INV_MSG1, PRINT_ADDITIONAL_CHGS) VALUES (1, "
        "'Varno "
        "Couriers', '11 222 333 444', 10.00, '2000-07-01', 10.00, 10.00, '2000-01-01', 'Thank you for your "
        "business', 'Y')");
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, ADDR1, RATE_CODE, RATE_DATE2, FUEL_SURCHARGE_FLAG) VALUES "
        "('ACME', 'Acme Widgets', '1 Main St', 'ACME', '2024-01-01', '1')");
    exec("INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS) VALUES ('ACME', 'Wile', 'wile@acme.test')");
    exec("INSERT INTO service (SERVICE, DESCR) VALUES ('STD', 'Standard'), ('VIP', 'Express')");
    for (auto [name, grid, state, shortList] :
         {std::tuple{"Sydney", 1, "NSW", "Y"}, std::tuple{"Parramatta", 2, "NSW", "Y"},
          std::tuple{"Penrith", 3, "NSW", "Y"}, std::tuple{"Newcastle", 4, "NSW", ""},
          std::tuple{"Auckland", 0, "I", "Y"}})
      exec("INSERT INTO locfile (LOC, GRID_NO, STATE, SHORT_LIST) VALUES (?, ?, ?, ?)",
           {name, grid, state, shortList});
    exec(
        "INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 1, 0), (1, 2, 20), (1, 3, 50), (1, 4, "
        "160), "
        "(2, 1, 20), (3, 1, 50), (4, 1, 160)");
    // The client's own rate to Parramatta: 30.00 flat. The general rate: 20.00 and 1.000 a
    // km, 5 kg free, then 0.50 a kg to 20 kg and 0.25 a kg beyond (scaled).
    exec(
        "INSERT INTO rates (RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, BASIC_CHG) VALUES ('2024-01-01', "
        "'STD', 'Sydney', 'Parramatta', 'ACME', 30.00)");
    exec(
        "INSERT INTO rates (RATE_DATE, SERVICE, RATE_CODE, BASIC_CHG, KM_RATE1, KM_BRK, WEIGHT_BLOCK, "
        "WEIGHT_FREE, "
        "WEIGHT_RATE1, WEIGHT_BRK1, WEIGHT_RATE2, WEIGHT_BRK2, WEIGHT_RATE3, WEIGHT_BRK3, WEIGHT_RATE4, "
        "WEIGHT_BRK_USAGE) VALUES ('2024-01-01', 'STD', '', 20.00, 1.000, 1000, 1, 5, 0.5, 20, 0.25, 9999, "
        "0.25, 9999, 0.25, 'S')");
    exec(
        "INSERT INTO rates (RATE_DATE, SERVICE, RATE_CODE, BASIC_CHG, KM_RATE1, KM_BRK) VALUES "
        "('2024-01-01', "
        "'VIP', '', 50.00, 2.000, 1000)");
  }

  // A list request whose output previews (the capture reads the pages) and writes its PDF.
  static documents::PriceListRequest listRequest() {
    documents::PriceListRequest r;
    r.output.createPdf = 1;
    r.output.preview = 1;
    return r;
  }

  // What the job pricing answers for the list's job to `town`.
  static Decimal servicePrice(const std::string& town, const char* service, int weight, bool gst, bool fuel) {
    INV = {};
    INV.JOB_DATE = Date::today();
    INV.CLIENT_CODE = "ACME";
    INV.FR_LOC = "Sydney";
    INV.TO_LOC = town;
    INV.SERVICE = service;
    INV.WEIGHT = weight;
    INV.ITEMS = 1;
    if (!fuel) INV.FUEL_SURCHARGE_PER = dec("0.01");
    services::CALCULATECLIENTCHARGE(0, 0, 0);
    return gst ? INV.INV_CHG.value() + INV.GST_AMT.value() : INV.INV_CHG.value();
  }

  // The same price as the lists print it.
  static std::string priceText(const std::string& town, const char* service, int weight) {
    std::string t = format(servicePrice(town, service, weight, true, true), "@n9.2");
    return t.erase(0, t.find_first_not_of(' '));
  }

  test::ScratchFolder folder;
};

}  // namespace

TEST_F(Documents, PriceListTownsArePricedAsTheJobPricingPricesThem) {
  struct Case {
    const char* what;
    bool gst, fuel;
    int weight;
  } cases[] = {{"with GST and fuel", true, true, 12},
               {"without fuel", true, false, 12},
               {"without GST", false, true, 30},
               {"neither, no weight", false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    documents::PriceListRequest r = listRequest();
    r.client = "ACME";
    r.fromTown = "Sydney";
    r.services[0] = "STD";
    r.weights[0] = static_cast<std::int16_t>(c.weight);
    r.withGst = c.gst;
    r.withFuel = c.fuel;
    auto towns = documents::priceTowns(r, false);
    // Local towns on the short list, by name; Sydney itself prices too (0 km).
    ASSERT_EQ(towns.size(), 3u);
    EXPECT_EQ(towns[0].town, "Parramatta");
    EXPECT_EQ(towns[1].town, "Penrith");
    EXPECT_EQ(towns[2].town, "Sydney");
    EXPECT_EQ(towns[0].km, 20);
    EXPECT_EQ(towns[1].km, 50);
    for (const auto& t : towns)
      EXPECT_EQ(t.prices[0], servicePrice(t.town, "STD", c.weight, c.gst, c.fuel)) << t.town;
  }
  // By hand, 12 kg with GST and fuel: Parramatta by the client's own 30.00 (+10 % fuel
  // 3.00, +10 % GST 3.30) = 36.30; Penrith by the general rate 20.00 + 50 km + 7 kg over
  // the free 5 at 0.50 = 73.50, fuel 7.35, GST 8.09: 88.94.
  documents::PriceListRequest r = listRequest();
  r.client = "ACME";
  r.fromTown = "Sydney";
  r.services[0] = "STD";
  r.weights[0] = 12;
  auto towns = documents::priceTowns(r, false);
  EXPECT_EQ(towns[0].prices[0], dec("36.30"));
  EXPECT_EQ(towns[1].prices[0], dec("88.94"));
}

TEST_F(Documents, PriceListWhichTownsAreKept) {
  documents::PriceListRequest r = listRequest();
  r.client = "ACME";
  r.fromTown = "Sydney";
  r.services[0] = "STD";
  r.shortListOnly = false;
  auto names = [](const std::vector<documents::TownPrice>& ts) {
    std::string all;
    for (const auto& t : ts)
      all += t.town + (t.km ? ":" + std::to_string(t.km) : "") + (t.prices[0].isZero() ? "" : "$") + " ";
    return all;
  };
  EXPECT_EQ(names(documents::priceTowns(r, false)), "Newcastle:160$ Parramatta:20$ Penrith:50$ Sydney$ ");
  r.printPrice = false;  // kept by their kilometres: Sydney (0 km) goes
  EXPECT_EQ(names(documents::priceTowns(r, false)), "Newcastle:160 Parramatta:20 Penrith:50 ");
  r.printKm = false;  // neither: every town, blank
  EXPECT_EQ(names(documents::priceTowns(r, false)), "Newcastle Parramatta Penrith Sydney ");
  r.rateType = 'I';
  r.printPrice = r.printKm = true;
  // The international towns, priced by the general rate (no distance).
  EXPECT_EQ(names(documents::priceTowns(r, false)), "Auckland$ ");
  // A service without any rate prices every town at zero: none is listed.
  r.services[0] = "NONE";
  EXPECT_EQ(names(documents::priceTowns(r, false)), "");
}

TEST_F(Documents, PriceListIsWrittenAsAPdfWithThreeColumns) {
  test::ReportCapture out;
  documents::PriceListRequest r = listRequest();
  r.client = "ACME";
  r.fromTown = "Sydney";
  r.services[0] = "STD";
  r.weights[0] = 12;
  r.shortListOnly = false;
  r.messages[0] = "Rates valid to 30 June";
  r.output.fileName = folder / "ACME_STD_Sydney.pdf";
  script.idle(5000ms);
  ASSERT_TRUE(documents::PrintPriceList(r));
  ASSERT_EQ(out.pages.size(), 1u);
  const std::string text = out.text();
  EXPECT_NE(text.find("From: | Sydney | Service: Standard"), std::string::npos) << text;
  EXPECT_NE(text.find("Prices are inclusive of GST and Fuel Surcharge"), std::string::npos);
  EXPECT_NE(text.find("For: | Acme Widgets"), std::string::npos);
  // Four towns: two lines, the first column Newcastle and Parramatta, the second Penrith
  // and Sydney.
  EXPECT_EQ(out.lineWith("Newcastle"),
            "Newcastle | 160 | " + priceText("Newcastle", "STD", 12) + " | Penrith | 50 | 88.94")
      << text;
  EXPECT_NE(out.lineWith("Parramatta").find("Parramatta | 20 | 36.30 | Sydney"), std::string::npos) << text;
  EXPECT_NE(text.find("Rates valid to 30 June"), std::string::npos);
  const std::string pdf = test::pdfText(folder / "ACME_STD_Sydney.pdf");
  EXPECT_NE(pdf.find("Parramatta"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("36.30"), std::string::npos) << pdf;
  EXPECT_TRUE(test::qpdfChecks(folder / "ACME_STD_Sydney.pdf"));
}

TEST_F(Documents, PriceListRunsOverPagesBy162Towns) {
  // 163 towns by the general rate: a full page of 54 lines ending "continues next page
  // ...", then one line.
  for (int i = 0; i < 163; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Town%03d", i);
    exec("INSERT INTO locfile (LOC, GRID_NO, STATE, SHORT_LIST) VALUES (?, 9, 'NSW', 'Y')", {name});
  }
  exec("DELETE FROM locfile WHERE LOC IN ('Parramatta', 'Penrith', 'Sydney', 'Newcastle')");
  exec("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (0, 9, 5)");
  test::ReportCapture out;
  documents::PriceListRequest r = listRequest();
  r.client = "ACME";
  r.fromTown = "Nowhere";  // not a town: priced from a blank town by the general rate
  r.services[0] = "STD";
  r.output.fileName = folder / "many.pdf";
  script.idle(5000ms);
  ASSERT_TRUE(documents::PrintPriceList(r));
  ASSERT_EQ(out.pages.size(), 2u) << out.text();
  const std::string first = test::joined(out.pages[0]), second = test::joined(out.pages[1]);
  EXPECT_NE(first.find("continues next page ..."), std::string::npos);
  EXPECT_EQ(test::countOf(first, "Town"), 162);
  EXPECT_EQ(first.find("Town000 |"), first.find("Town000"));
  EXPECT_NE(out.lineWith("Town000").find("Town054"), std::string::npos);  // row 1: towns 1, 55, 109
  EXPECT_NE(out.lineWith("Town000").find("Town108"), std::string::npos);
  EXPECT_NE(second.find("Town162"), std::string::npos);
  EXPECT_EQ(second.find("continues"), std::string::npos);
}

TEST_F(Documents, PriceListPlusHasAColumnPerService) {
  test::ReportCapture out;
  documents::PriceListRequest r = listRequest();
  r.client = "ACME";
  r.fromTown = "Sydney";
  r.services = {"STD", "VIP", "", "STD", "", ""};
  r.weights = {12, 0, 0, 30, 0, 0};
  r.output.fileName = folder / "plus.pdf";
  script.idle(5000ms);
  ASSERT_TRUE(documents::PrintPriceListPlus(r));
  const std::string text = out.text();
  EXPECT_EQ(out.lineWith("VIP"), "STD | VIP | STD") << text;
  EXPECT_EQ(out.lineWith("Kg"), "12Kg | 30Kg") << text;
  EXPECT_EQ(out.lineWith("Penrith"), "Penrith | 50 | " + priceText("Penrith", "STD", 12) + " | " +
                                         priceText("Penrith", "VIP", 0) + " | " +
                                         priceText("Penrith", "STD", 30))
      << text;
}

TEST_F(Documents, QuoteIsWrittenAndOfferedForItsJobOnly) {
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('PDF-Folder-Quotes', ?)",
       {(folder / "quotes")});
  exec(
      "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, STATUS, REFERENCE, FR_DET1, FR_LOC, TO_DET1, TO_LOC, "
      "SERVICE, ITEMS, WEIGHT, INV_CHG, GST_AMT, COMMENT) VALUES (123, '2026-12-10', 'ACME', 'Q', 'PO-77', "
      "'Acme Dock', 'Sydney', 'Beta Pty', 'Penrith', 'STD', 2, 12.5, 80.85, 8.09, 'Tail lift needed'), "
      "(124, '2026-12-10', 'ACME', '', '', '', 'Sydney', '', 'Penrith', 'STD', 1, 1, 10, 1, '')");
  exec("INSERT INTO inv_foj (JOB_NO, POSITION, TO_DET1, TO_LOC) VALUES (123, 3, 'Gamma Ltd', 'Parramatta')");
  exec("INSERT INTO inv_addc (JOB_NO, LINE_NO, DESCRIPTION, CHARGE_AMT) VALUES (123, 1, 'Tail lift', 15.00)");
  std::vector<std::string> offered;
  mail::setSendWindow([&] {
    offered.push_back(std::string(GLO.EMAILTO.view()) + "|" + std::string(GLO.EMAILFILELIST.view()) + "|" +
                      std::string(GLO.EMAILSUBJECT.view()));
    return mail::SendResult{};
  });
  INV = {};
  INV.JOB_NO = 999;  // the caller's buffer is kept
  script.expectWindow("Select Email Address").press("Select").idle(5000ms);
  auto out = documents::PrintQuote(123);
  EXPECT_EQ(INV.JOB_NO, 999u);
  ASSERT_TRUE(out.written);
  EXPECT_EQ(out.pdfFile, folder / "quotes/Q123.pdf");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], "wile@acme.test|" + out.pdfFile + "|Quote from MOLV");
  const std::string pdf = test::pdfText(out.pdfFile);
  for (const char* text :
       {"Varno Couriers", "ABN: 11 222 333 444", "Quote:", "Q123", "Acme Widgets", "PO-77", "10 DEC 2026",
        "Acme Dock", "Beta Pty", "Then on to", "Gamma Ltd", "Tail lift ( $15.00 )", "Tail lift needed",
        "$80.85", "$8.09", "$88.94", "valid for 7 days"})
    EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n" << pdf;
  EXPECT_TRUE(test::qpdfChecks(out.pdfFile));
  if (const char* look = std::getenv("VOK_REPORT_LOOK"))  // kept to be looked at
    std::filesystem::copy_file(out.pdfFile, std::filesystem::path(look) / "Q123.pdf",
                               std::filesystem::copy_options::overwrite_existing);

  // A job that is not a quote, and one that is missing: nothing written, nothing sent.
  script.answerAlways("Quote", Button::Ok);
  for (std::uint32_t job : {124u, 125u}) {
    auto none = documents::PrintQuote(job);
    EXPECT_FALSE(none.written);
    EXPECT_FALSE(std::filesystem::exists(folder / ("quotes/Q" + std::to_string(job) + ".pdf")));
  }
  EXPECT_EQ(offered.size(), 1u);
  // Without the extra-charge flag the extra charges are left out.
  exec("UPDATE control SET PRINT_ADDITIONAL_CHGS = 'N'");
  script.expectWindow("Select Email Address").press("Cancel").idle(5000ms);
  out = documents::PrintQuote(123);
  ASSERT_TRUE(out.written);
  EXPECT_EQ(test::pdfText(out.pdfFile).find("Tail lift ("), std::string::npos);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1].substr(0, 1), "|");  // no address chosen: the window opens empty
  mail::setSendWindow(nullptr);
}

TEST_F(Documents, PriceListWindowWritesTheListOrThePlusListAsPdfOnly) {
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('PDF-Folder-PriceList', ?)",
       {folder.path().string()});
  test::ReportCapture out;  // nothing is previewed or printed
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus);
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Price List"); })
        .type("FR_CLIENT", "ACME")
        .type("LOC_NAME", "Sydney")
        .type("SERV_CODE", "STD")
        .type("SERV_WEIGHT", "12");
    if (plus) s.type("SERV_CODE2", "VIP");
    s.press("Print").idle(5000ms);
    PRINTPRICELISTSEL();
    ui::setEventSource(&script);
    EXPECT_TRUE(s.problems().empty() || s.problems().back().find("script ended") != std::string::npos)
        << ::testing::PrintToString(s.problems());
    const std::string pdf = test::pdfText(folder / "ACME_STD_Sydney.pdf");
    EXPECT_NE(pdf.find("Parramatta"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("36.30"), std::string::npos);
    EXPECT_EQ(pdf.find("VIP") != std::string::npos, plus) << pdf;
    EXPECT_NE(test::pdfInfo(folder / "ACME_STD_Sydney.pdf").find("Price List for for Account: Acme Widgets"),
              std::string::npos);
  }
  EXPECT_EQ(out.previews + out.prints, 0);
}

TEST_F(Documents, QuoteWithoutItsFolderWritesAndSendsNothing) {
  // The folder cannot be made: a file stands where its parent should be.
  std::ofstream(folder / "blocked") << "x";
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('PDF-Folder-Quotes', ?)",
       {folder / "blocked/quotes"});
  exec("INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, STATUS) VALUES (123, '2026-12-10', 'ACME', 'Q')");
  int offered = 0;
  mail::setSendWindow([&] {
    ++offered;
    return mail::SendResult{};
  });
  script.answerAlways("blocked", Button::Ok);
  auto out = documents::PrintQuote(123);
  mail::setSendWindow(nullptr);
  EXPECT_FALSE(out.written);
  EXPECT_FALSE(out.emailOffered);
  EXPECT_EQ(offered, 0);
  auto titles = script.titles();
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "Select Email Address"), titles.end());
}
